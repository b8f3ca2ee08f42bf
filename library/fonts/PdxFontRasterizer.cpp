/*
 * Resolves an object for a rasterizer by handing its OnLookupObject handler to ResolveThrough.
 */
#include "PdxFontRasterizer.h"

namespace orv::pdx {

TPDFObject* TPDFFontRasterizer::ResolveRef(TPDFObject* object) const {
  return ResolveThrough(OnLookupObject, object);
}

}  // namespace orv::pdx
