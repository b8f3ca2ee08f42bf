#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "AffineMatrix.h"
#include "PdxGenericCanvas.h"
#include "PdxStructure.h"

namespace orv::pdx {

// Called around decoding a stream reached through a reference.
using TPDFStreamHook = std::function<void(TPDFStream*, TPDFIndRef*)>;

// A glyph rasterizer: adds one glyph's outline to the canvas's current path
// (painting is the caller's). A glyph-space point is moved by (x, y), then
// mapped by the matrix. Glyph names: a PostScript name, "GID:" or "CID:" and
// a decimal number; TrueType also takes "U+" and four hexadecimal digits and
// "PS:" and a name. Nothing throws.
// "V:U+30FC": the vertical form of the glyph the rest of the name gives.
inline constexpr std::string_view kVerticalFormPrefix = "V:";

class TPDFFontRasterizer {
 public:
  virtual ~TPDFFontRasterizer() = default;
  virtual bool DrawGlyph(TPDFGenericCanvas& canvas, const TPdxMatrix& matrix, double x, double y,
                         const std::string& glyphName) = 0;
  virtual double GetGlyphScale() = 0;
  // Whether a name after kVerticalFormPrefix draws the glyph's form for
  // vertical lines.
  virtual bool DrawsVerticalForms() const { return false; }

  // The handler's answer when set, else the document's.
  TPDFObject* ResolveRef(TPDFObject* object) const;

  TPDFLookupObject OnLookupObject;
  TPDFStreamHook OnBeforeStreamData;
  TPDFStreamHook OnAfterStreamData;
  int32_t TextRenderMode = 0;

 protected:
  TPDFFontRasterizer() = default;
};

}  // namespace orv::pdx
