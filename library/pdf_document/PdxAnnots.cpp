/*
 * Returns the annotation list to no source, no selection and empty lists.
 */
#include "PdxAnnots.h"

namespace orv::pdx {

void TPDFAnnots::Reset() {
  Source = nullptr;
  CurrentIndex = -1;
  ClearLists();
}

void TPDFAnnots::ClearLists() {
  Items.clear();
  Numbers.clear();
  Tags.clear();
}

}  // namespace orv::pdx
