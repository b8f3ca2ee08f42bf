#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv::pdx {

class TPDFObject;
class TPDFPageTree;

struct TTagString {
  int32_t Value = 0;
  std::u16string Text;
};

// The annotation list of the selected page: its /Annots array.
class TPDFAnnots {
 public:
  TPDFAnnots() { Reset(); }

  void Reset();
  // Only replaces the source.
  void SetSource(TPDFObject* source) { Source = source; }
  void ClearLists();

  TPDFObject* Source = nullptr;
  std::vector<TPDFObject*> Items;
  std::vector<int32_t> Numbers;
  std::vector<TTagString> Tags;
  int32_t CurrentIndex = -1;
  std::function<void(TPDFAnnots& sender)> OnChange;
  TPDFPageTree* PageTree = nullptr;
};

}  // namespace orv::pdx
