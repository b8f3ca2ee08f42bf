/*
 * Appends an encoded picture item, moved in, to the end of a page's image list.
 */
#include "PdxImageList.h"

namespace orv::pdx {

void AddImageListItem(TPDFImageList& list, TPDFImageListItem item) { list.Items.push_back(std::move(item)); }

}  // namespace orv::pdx
