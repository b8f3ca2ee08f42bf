#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PDElement.h"

namespace orv {

class TovPDColorSpace;
class TovPDContentLayer;
class TovPDDictionary;
class TovPDFont;
class TovPDGState;
class TovPDXObject;

// One element a resource dictionary names, under its entry name.
struct TovPDNamedElement {
  std::string name;
  std::unique_ptr<TovPDElement> element;
};
using TovPDElementList = std::vector<TovPDNamedElement>;

enum class TovPDResourceKind { Font = 0, XObject = 1, ExtGState = 2, ColorSpace = 3 };

// A resource dictionary: its fonts, XObjects, graphics states and colour
// spaces, each kind made on its first lookup by the document's content layer
// (TovPDContentLayer) and kept until the resource is freed. Without a
// content layer every lookup answers nullptr.
//
// The typed lookups are templates only so that this layer need not see the
// element classes: callers write GetFont(name) and get a TovPDFont*.
class TovPDResource : public TovPDElement {
 public:
  // dictionary (borrowed) should be a dictionary; anything else has no entries.
  TovPDResource(TovPDDocument* document, TovPDBaseObject* dictionary, TovPDElement* owner);
  ~TovPDResource() override;

  template <class TFont = TovPDFont>
  TFont* GetFont(std::string_view name) {
    return static_cast<TFont*>(Find(TovPDResourceKind::Font, name));
  }
  template <class TXObject = TovPDXObject>
  TXObject* GetXObject(std::string_view name) {
    return static_cast<TXObject*>(Find(TovPDResourceKind::XObject, name));
  }
  template <class TGState = TovPDGState>
  TGState* GetExtGState(std::string_view name) {
    return static_cast<TGState*>(Find(TovPDResourceKind::ExtGState, name));
  }
  template <class TColorSpace = TovPDColorSpace>
  TColorSpace* GetColorSpace(std::string_view name) {
    return static_cast<TColorSpace*>(Find(TovPDResourceKind::ColorSpace, name));
  }
  // The property list /Properties holds under name (what a marked-content
  // operator names), resolved; nullptr when there is none.
  TovPDBaseObject* GetProperty(std::string_view name) const;
  // Patterns are not supported.
  TovPDElement* GetPattern(std::string_view) { return nullptr; }

  int32_t GetFontCount();
  // The font list, or nullptr when it holds no fonts.
  const TovPDElementList* GetFonts();
  // Uses another resource's fonts (borrowed: that resource must outlive this one).
  void UseFonts(const TovPDElementList* fonts);
  // Writing side: brings fonts and colour spaces up to date and drops the lists.
  void Update() override;

  // The element of that kind under name (case-sensitive), or nullptr.
  TovPDElement* Find(TovPDResourceKind kind, std::string_view name);

 private:
  const TovPDElementList& List(TovPDResourceKind kind);
  void Build(TovPDResourceKind kind);
  void AddEntry(TovPDContentLayer& layer, TovPDResourceKind kind, TovPDDictionary& entries, int32_t index);

  std::array<TovPDElementList, 4> lists_;
  std::array<bool, 4> built_{};
  const TovPDElementList* usedFonts_ = nullptr;
};

}  // namespace orv
