#include "PDContainerWriter.h"

#include <algorithm>
#include <unordered_map>

#include "Encrypt.h"
#include "PDArray.h"
#include "PDBaseExceptions.h"
#include "PDDictionary.h"
#include "PDDocumentIntf.h"
#include "PDName.h"
#include "PDStream.h"
#include "PDString.h"
#include "PDUtils.h"
#include "PDXRefIntf.h"
#include "PdfDocEncoding.h"
#include "Stream.h"

namespace orv {

namespace {

// Information entries whose text is written as UTF-16 when encrypted.
bool IsInformationText(std::string_view key) {
  static constexpr std::string_view kKeys[] = {"Author", "Title", "Keywords", "Producer", "Creator", "Subject"};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// The string's bytes: a hex string's digits decoded.
std::string StringBytes(const TovPDString& string) {
  if (!string.IsHex()) return string.GetValue();
  const std::vector<uint8_t> bytes = HexTextToBytes(string.GetValue());
  return std::string(bytes.begin(), bytes.end());
}

// "\xFE\xFF" and the text's UTF-16BE units; a text that already is UTF-16
// stays. Other text strings are in PDFDocEncoding (ISO 32000-1, 7.9.2.2).
std::string ToUTF16BE(const std::string& text) {
  if (text.size() >= 2 && text[0] == '\xFE' && text[1] == '\xFF') return text;
  std::string wide = "\xFE\xFF";
  for (char16_t unit : pdfdoc::Decode(text)) {
    wide += static_cast<char>(unit >> 8);
    wide += static_cast<char>(unit & 0xFF);
  }
  return wide;
}

// Strings written by an indirect object use its key; nested objects that
// are written meanwhile take theirs and give it back.
class TObjectKeyScope {
 public:
  TObjectKeyScope(TovEncrypt* encrypter, const TovPDBaseObject& container) : encrypter_(encrypter) {
    if (!encrypter_ || !container.IsIndirect()) return;
    saved_ = encrypter_->GetObject();
    encrypter_->SetObject(container.GetObjectNumber(), container.GetGenerationNumber());
    active_ = true;
  }
  ~TObjectKeyScope() {
    if (active_) encrypter_->SetObject(saved_.first, saved_.second);
  }
  TObjectKeyScope(const TObjectKeyScope&) = delete;
  TObjectKeyScope& operator=(const TObjectKeyScope&) = delete;

 private:
  TovEncrypt* encrypter_;
  std::pair<int32_t, int32_t> saved_{0, 0};
  bool active_ = false;
};

// The objects one write reaches from its root, met depth first as a
// recursive writer would meet them, but on a stack of its own: a chain of
// /Next links a million long costs memory, not call depth. Numbers are given
// in the order objects are met (a container before the objects it leads
// to), the text is written after everything beneath (so a reference back up
// the walk, like a page's /Parent, already knows its number).
class TReferenceWalk {
 public:
  TReferenceWalk(TovPDDocumentIntf* document, bool onlyModified) : document_(document), onlyModified_(onlyModified) {}

  int32_t Write(TovPDBaseObject& root, TovStream& output, TovPDXRefIntf& xref) {
    Discover(root);
    Choose();
    return WriteChosen(output, xref);
  }

 private:
  struct TNode {
    TovPDBaseObject* object;
    std::vector<size_t> targets;  // the nodes of this walk it refers to
    // Refers to an object written before this walk, or to nothing.
    bool holdsRenumbered = false;
    bool write = false;
  };
  // A node met (enter) or left with everything beneath it.
  struct TStep {
    size_t node;
    bool enter;
  };
  struct TFrame {
    size_t node;
    std::vector<TovPDBaseObject*> references;
    size_t next = 0;
  };

  static bool IsContainer(const TovPDBaseObject& object) {
    return object.IsDictionary() || object.IsArray() || object.IsStream();
  }

  // A stream's /Length is written direct from the data, so the object an
  // indirect /Length names is not followed.
  static std::vector<TovPDBaseObject*> ReferencesOf(TovPDBaseObject& object) {
    std::vector<TovPDBaseObject*> references;
    if (!object.IsStream()) {
      TovPDContainerWriter::CollectReferences(&object, references);
      return references;
    }
    const TovPDDictionary* dictionary = static_cast<TovPDStream&>(object).GetDictionary();
    for (int32_t i = 0; dictionary && i < dictionary->GetCount(); ++i) {
      if (dictionary->GetKey(i) != "Length") {
        TovPDContainerWriter::CollectReferences(dictionary->GetRawValueAt(i), references);
      }
    }
    return references;
  }

  // Written even when not modified: a stream whose data is made anew.
  static bool Changed(TovPDBaseObject& object) {
    return object.GetModified() || (object.IsStream() && static_cast<TovPDStream&>(object).IsWrittenAnew());
  }

  size_t Enter(TovPDBaseObject& object, std::vector<TFrame>& stack) {
    const size_t index = nodes_.size();
    nodes_.push_back({&object, {}});
    index_.emplace(&object, index);
    steps_.push_back({index, true});
    stack.push_back({index, ReferencesOf(object)});
    return index;
  }

  void Discover(TovPDBaseObject& root) {
    std::vector<TFrame> stack;
    Enter(root, stack);
    while (!stack.empty()) {
      TFrame& frame = stack.back();
      if (frame.next == frame.references.size()) {
        steps_.push_back({frame.node, false});
        stack.pop_back();
      } else {
        const size_t holder = frame.node;
        Follow(holder, frame.references[frame.next++], stack);  // may grow the stack: frame is not used after
      }
    }
  }

  void Follow(size_t holder, TovPDBaseObject* reference, std::vector<TFrame>& stack) {
    TovPDBaseObject* target = ResolveReference(reference, document_);
    if (target == reference) return;  // no document to resolve through: written as it is
    auto found = index_.find(target);
    if (found != index_.end()) {
      nodes_[holder].targets.push_back(found->second);
    } else if (!target || target->IsNull() || target->GetWritten()) {
      nodes_[holder].holdsRenumbered = true;
    } else {
      const size_t index = Enter(*target, stack);
      nodes_[holder].targets.push_back(index);
    }
  }

  // Everything, or what changed and every object that leads to it: a holder
  // of a reference whose target gets a new number must be written with it.
  void Choose() {
    std::vector<size_t> chosen;
    for (size_t i = 0; i < nodes_.size(); ++i) {
      TNode& node = nodes_[i];
      node.write = !onlyModified_ || Changed(*node.object) || node.holdsRenumbered;
      if (node.write) chosen.push_back(i);
    }
    if (onlyModified_) ChooseHolders(std::move(chosen));
  }

  void ChooseHolders(std::vector<size_t> chosen) {
    std::vector<std::vector<size_t>> holders(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
      for (size_t target : nodes_[i].targets) holders[target].push_back(i);
    }
    while (!chosen.empty()) {
      const size_t index = chosen.back();
      chosen.pop_back();
      for (size_t holder : holders[index]) {
        if (nodes_[holder].write) continue;
        nodes_[holder].write = true;
        chosen.push_back(holder);
      }
    }
  }

  int32_t WriteChosen(TovStream& output, TovPDXRefIntf& xref) {
    int32_t written = 0;
    for (const TStep& step : steps_) {
      const TNode& node = nodes_[step.node];
      if (!node.write) continue;
      TovPDBaseObject& object = *node.object;
      if (step.enter && IsContainer(object)) Number(object, xref);
      if (!step.enter) written += WriteOne(object, output, xref);
    }
    return written;
  }

  static void Number(TovPDBaseObject& object, TovPDXRefIntf& xref) {
    object.SetWritten(true);
    if (!object.IsIndirect()) return;
    const int32_t number = xref.GetLastObjectNumber() + 1;
    xref.SetLastObjectNumber(number);
    object.SetObjectNumber(number);
    object.SetGenerationNumber(0);
  }

  int32_t WriteOne(TovPDBaseObject& object, TovStream& output, TovPDXRefIntf& xref) {
    if (object.IsStream()) return static_cast<TovPDStream&>(object).WriteAlone(output, xref);
    if (IsContainer(object)) return TovPDContainerWriter::WriteContainer(object, document_, output, xref);
    return object.WriteTo(&output, false, xref);  // a scalar numbers and frames itself
  }

  TovPDDocumentIntf* document_;
  bool onlyModified_;
  std::vector<TNode> nodes_;
  std::unordered_map<const TovPDBaseObject*, size_t> index_;
  std::vector<TStep> steps_;
};

}  // namespace

std::vector<TovPDContainerWriter::Entry> TovPDContainerWriter::DictionaryEntries(const TovPDDictionary& dictionary) {
  std::vector<Entry> entries;
  for (int32_t i = 0; i < dictionary.GetCount(); ++i) {
    const std::string key = dictionary.GetKey(i);
    entries.push_back({"/" + EncodeNameEscapes(key) + " ", key, dictionary.GetRawValueAt(i)});
  }
  return entries;
}

void TovPDContainerWriter::CollectReferences(TovPDBaseObject* value, std::vector<TovPDBaseObject*>& references) {
  if (!value) return;
  if (value->IsIndirectRef()) {
    references.push_back(value);
  } else if (value->IsArray()) {
    auto* array = static_cast<TovPDArray*>(value);
    for (int32_t i = 0; i < array->GetCount(); ++i) CollectReferences(array->GetRawItem(i), references);
  } else if (value->IsDictionary()) {
    auto* dictionary = static_cast<TovPDDictionary*>(value);
    for (int32_t i = 0; i < dictionary->GetCount(); ++i) CollectReferences(dictionary->GetRawValueAt(i), references);
  }
}

int32_t TovPDContainerWriter::WriteWithReferences(TovPDBaseObject& root, TovPDDocumentIntf* document,
                                                  TovStream* output, bool onlyModified, TovPDXRefIntf& xref) {
  if (!output) throw PDBaseExceptions::ExInvalidStream();
  return TReferenceWalk(document, onlyModified).Write(root, *output, xref);
}

int32_t TovPDContainerWriter::WriteContainer(TovPDBaseObject& container, TovPDDocumentIntf* document,
                                             TovStream& output, TovPDXRefIntf& xref, bool encryptStrings) {
  if (container.IsDictionary()) {
    return TovPDContainerWriter(container, document,
                                DictionaryEntries(static_cast<const TovPDDictionary&>(container)), encryptStrings)
        .Write(output, xref, "<<", ">>");
  }
  auto& array = static_cast<const TovPDArray&>(container);
  std::vector<Entry> items;
  for (int32_t i = 0; i < array.GetCount(); ++i) items.push_back({"", "", array.GetRawItem(i)});
  return TovPDContainerWriter(container, document, std::move(items), encryptStrings).Write(output, xref, "[ ", "]");
}

TovEncrypt* TovPDContainerWriter::StringEncrypter() const {
  return encryptStrings_ && document_ ? document_->GetEncrypter() : nullptr;
}

int32_t TovPDContainerWriter::WriteEncryptedString(TovStream& output, TovEncrypt& encrypter, const Entry& entry) {
  auto& string = static_cast<TovPDString&>(*entry.value);
  if (IsInformationText(entry.key)) {
    const std::string wide = ToUTF16BE(StringBytes(string));
    string.SetValue(string.IsHex() ? BufferToHex(reinterpret_cast<const uint8_t*>(wide.data()),
                                                 static_cast<int32_t>(wide.size()))
                                   : wide);
  }
  // Encrypted bytes may hold any value, so they are written as hex; an empty
  // string stays empty ("<>").
  const std::string encrypted = encrypter.Encrypt(StringBytes(string));
  string.SetWritten(true);
  return output.WriteString(
      "<" + BufferToHex(reinterpret_cast<const uint8_t*>(encrypted.data()), static_cast<int32_t>(encrypted.size())) +
      ">");
}

int32_t TovPDContainerWriter::WriteReference(TovStream& output, TovPDXRefIntf& xref, TovPDBaseObject& reference) {
  TovPDBaseObject* target = ResolveReference(&reference, document_);
  if (target != &reference) {
    // PDF reads a reference to nothing as null; its old number may be
    // another object's once the file is renumbered.
    if (!target || target->IsNull()) return output.WriteString("null");
    if (target->GetWritten()) reference.SetObjectNumber(target->GetObjectNumber());
  }
  return reference.WriteTo(&output, false, xref);
}

int32_t TovPDContainerWriter::WriteValue(TovStream& output, TovPDXRefIntf& xref, const Entry& entry) {
  TovPDBaseObject& value = *entry.value;
  if (value.IsIndirectRef()) return WriteReference(output, xref, value);
  TovEncrypt* encrypter = StringEncrypter();
  const bool keyClear = entry.key == "U" || entry.key == "O";
  if (encrypter && value.IsString() && !keyClear && !value.IsIndirect()) {
    return WriteEncryptedString(output, *encrypter, entry);
  }
  if (value.IsDictionary() || value.IsArray()) {
    // The file identifier is read before any key exists: never encrypted.
    const bool identifier = entry.key == "ID" && value.IsArray();
    return WriteContainer(value, document_, output, xref, encryptStrings_ && !identifier);
  }
  return value.WriteTo(&output, false, xref);
}

int32_t TovPDContainerWriter::WriteEntries(TovStream& output, TovPDXRefIntf& xref) {
  TObjectKeyScope key(StringEncrypter(), container_);
  int32_t written = 0;
  for (const Entry& entry : entries_) {
    written += output.WriteString(entry.prefix);
    written += WriteValue(output, xref, entry);
    written += output.WriteString(" ");
  }
  return written;
}

int32_t TovPDContainerWriter::Write(TovStream& output, TovPDXRefIntf& xref, std::string_view open,
                                    std::string_view close, const TBody& body) {
  container_.SetWritten(true);
  int32_t written = 0;
  const bool indirect = container_.IsIndirect();
  if (indirect) {
    const int32_t number = container_.GetObjectNumber();
    xref.SetEntry(number, static_cast<int32_t>(output.GetPos()), 0, 1);
    written += output.WriteString(std::to_string(number) + " 0 obj\r\n");
  }
  written += output.WriteString(open);
  written += WriteEntries(output, xref);
  written += output.WriteString(close);
  if (body) written += body(output);
  if (indirect) written += output.WriteString("\r\nendobj\r\n");
  return written;
}

}  // namespace orv
