#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Exception.h"
#include "Streams.h"

namespace orv {

// The platform's case-sensitive string order. Byte order: a total order that
// does not change with the user's locale, so sorted lists and their binary
// searches agree everywhere. Answers <0, 0 or >0.
int CompareStr(std::string_view a, std::string_view b);
// The same, with ASCII letters compared without regard to case.
int CompareText(std::string_view a, std::string_view b);

// Raises EListError "List index out of bounds (index)".
[[noreturn]] void RaiseListIndexError(int32_t index);

// The lines of a text, cut at CR, LF and CR LF (LF CR is two breaks). A
// final break makes no empty last line; the empty text is one empty line; a
// NUL is an ordinary byte.
std::vector<std::string_view> SplitLines(std::string_view text);

namespace detail {
std::string QuoteCommaItem(const std::string& text);
std::vector<std::string> SplitCommaText(std::string_view text);
}  // namespace detail

// A list of strings, each with an object. Object is the slot's type: a
// std::unique_ptr when the list owns its objects, a plain pointer when it
// borrows them.
template <typename Object = void*>
class TStringList {
 public:
  // One entry: a string and its object.
  struct Item {
    std::string text;
    Object object;
  };

  int32_t GetCount() const { return static_cast<int32_t>(items_.size()); }

  int32_t Add(std::string_view text, Object object = Object{}) {
    items_.push_back({std::string(text), std::move(object)});
    sorted_ = false;
    return GetCount() - 1;
  }

  // Index runs from 0 to Count (other indexes raise); the items from there
  // on move up.
  void Insert(int32_t index, std::string_view text, Object object = Object{}) {
    if (index != GetCount()) Checked(index);
    items_.insert(items_.begin() + index, {std::string(text), std::move(object)});
    sorted_ = false;
  }

  const std::string& Strings(int32_t index) const { return items_[Checked(index)].text; }
  void SetString(int32_t index, std::string_view text) {
    items_[Checked(index)].text = text;
    sorted_ = false;
  }
  Object& Objects(int32_t index) { return items_[Checked(index)].object; }
  const Object& Objects(int32_t index) const { return items_[Checked(index)].object; }

  void Delete(int32_t index) { items_.erase(items_.begin() + Checked(index)); }
  // Swaps two items, strings and objects.
  void Exchange(int32_t a, int32_t b) {
    std::swap(items_[Checked(a)], items_[Checked(b)]);
    sorted_ = false;
  }
  void Clear() { items_.clear(); sorted_ = true; }

  bool GetCaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive != caseSensitive_) sorted_ = false;
    caseSensitive_ = caseSensitive;
  }

  // Sorts by the list's comparison; equal strings keep their order.
  void Sort() {
    if (sorted_) return;
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return Compare(a.text, b.text) < 0; });
    sorted_ = true;
  }

  // Binary search of a sorted list: true when text is present; index is its
  // position, or where it would be inserted.
  bool Find(std::string_view text, int32_t& index) const {
    auto it = std::lower_bound(items_.begin(), items_.end(), text,
                               [this](const Item& a, std::string_view t) { return Compare(a.text, t) < 0; });
    index = static_cast<int32_t>(it - items_.begin());
    return it != items_.end() && Compare(it->text, text) == 0;
  }

  // Linear search; -1 when absent.
  int32_t IndexOf(std::string_view text) const {
    for (int32_t i = 0; i < GetCount(); ++i)
      if (Compare(items_[i].text, text) == 0) return i;
    return -1;
  }

  // The first index whose object equals object (for pointer slots: the same
  // address); -1 when none.
  template <typename Key>
  int32_t IndexOfObject(const Key& object) const {
    for (int32_t i = 0; i < GetCount(); ++i)
      if (items_[i].object == object) return i;
    return -1;
  }

  // Items of the form name=value: the first whose text before its first "="
  // equals name by the list's comparison; -1 when none.
  int32_t IndexOfName(std::string_view name) const {
    for (int32_t i = 0; i < GetCount(); ++i) {
      const std::string_view text = items_[i].text;
      const size_t equals = text.find('=');
      if (equals != std::string_view::npos && Compare(text.substr(0, equals), name) == 0) return i;
    }
    return -1;
  }

  // The text after the "=" of the item IndexOfName finds; empty when none.
  std::string GetValue(std::string_view name) const {
    const int32_t index = IndexOfName(name);
    if (index < 0) return {};
    const std::string& text = items_[index].text;
    return text.substr(text.find('=') + 1);
  }

  // Every string followed by CR LF.
  std::string GetText() const {
    std::string text;
    for (const Item& item : items_) text.append(item.text).append("\r\n");
    return text;
  }

  void SaveToStream(TStream& stream) const { stream.WriteAll(GetText()); }

  // The strings separated by commas; a string holding a blank, comma or quote
  // is quoted with its quotes doubled.
  std::string GetCommaText() const {
    std::string result;
    for (const Item& item : items_) {
      if (!result.empty()) result += ',';
      result += detail::QuoteCommaItem(item.text);
    }
    return result;
  }

  // Replaces the list by the strings of a comma text (blanks also separate
  // unquoted strings); objects are empty.
  void SetCommaText(std::string_view text) {
    Clear();
    for (std::string& s : detail::SplitCommaText(text)) Add(s);
  }

 private:
  size_t Checked(int32_t index) const {
    if (index < 0 || index >= GetCount()) RaiseListIndexError(index);
    return static_cast<size_t>(index);
  }
  int Compare(std::string_view a, std::string_view b) const {
    return caseSensitive_ ? CompareStr(a, b) : CompareText(a, b);
  }

  std::vector<Item> items_;
  bool caseSensitive_ = false;
  bool sorted_ = true;
};

}  // namespace orv
