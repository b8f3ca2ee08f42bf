#pragma once

#include <map>
#include <memory>
#include <string>

#include "GraphicsTypes.h"
#include "PdxFontConstants.h"
#include "PdxFontRasterizer.h"
#include "PdxInstalledFaces.h"
#include "PdxTrueTypeParser.h"

namespace orv::pdx {

// Draws TrueType outlines: an embedded program, the built-in dingbats font
// or an installed font. Each glyph name is converted once into a recorded
// shape and replayed afterwards.
class TPDFTrueTypeRasterizer2 : public TPDFFontRasterizer {
 public:
  // The program an embedded font loads into.
  TPDFTrueTypeParser& Parser() { return ownParser_; }
  // The tables glyphs are drawn from: the installed face's, else Parser's.
  const TPDFTrueTypeParser& Reader() const { return face_ ? face_->Parser : ownParser_; }
  // The installed font LoadSystemFont reads; the font collection names it.
  TFont& GetFont() { return font_; }
  // Draws the installed face named by GetFont (Arial when it is missing or
  // too large), which the document's faces read once; a character ("U+"
  // name) the face lacks comes from the first installed face that holds it.
  // The faces outlive the rasterizer.
  void LoadSystemFont(TPdxInstalledFaces& faces);
  // An installed face with PostScript outlines: the CFF decoder draws them
  // from FontData.
  bool IsCFF() const { return face_ && face_->IsCFF(); }
  std::string_view FontData() const { return Reader().Data(); }

  // Names of symbolic fonts are "CID:" codes looked up in the (3,0) and (1,0) tables.
  void SetSymbolic(bool symbolic) { symbolic_ = symbolic; }
  // names and widths: 256 entries each. A name the face lacks takes the
  // advance of the glyph its character map gives the name's character.
  void ApplyWidths(const std::string* names, double* widths) const;

  bool DrawGlyph(TPDFGenericCanvas& canvas, const TPdxMatrix& matrix, double x, double y,
                 const std::string& glyphName) override;
  double GetGlyphScale() override { return 1.0; }
  // An installed face with vertical forms in its GSUB table.
  bool DrawsVerticalForms() const override { return face_ && !face_->VerticalForms.empty(); }

  // The glyph index a name resolves to (0 when nothing matches).
  int64_t FindGlyphIndex(const std::string& glyphName) const;
  // Some glyph but .notdef has an outline.
  bool HasOutlines() const;
  // Some name reaches a glyph with an outline, .notdef aside.
  bool DrawsAnyOf(const TPdxGlyphNames& names) const;

 private:
  void AddSimpleOutline(TPDFGenericShape& shape, const TPDFTTglyfTable& glyph, const TPdxMatrix& m) const;
  void AddCompositeOutline(TPDFGenericShape& shape, const TPDFTTglyfTable& glyph, const TPdxMatrix& m, int depth,
                           int& partsLeft) const;
  int64_t MacintoshGlyph(const std::string& name) const;
  double OriginShift(int64_t index) const;
  const TPDFGenericShape& ShapeOfGlyph(int64_t index);
  void AddGlyph(TPDFGenericShape& shape, int64_t index, const TPdxMatrix& m, int depth, int& partsLeft) const;

  int64_t GlyphToDraw(std::string_view glyphName) const;
  const TPDFGenericShape& ShapeOfName(const std::string& glyphName);
  const TPDFGenericShape& FallbackShape(const std::string& glyphName);

  bool symbolic_ = false;
  // Shared by the fonts that draw with the face; null for a program.
  std::shared_ptr<const TPdxInstalledFace> face_;
  // The document's faces, which draw the characters face_ lacks (not
  // owned); null for a program and for a face standing in itself.
  TPdxInstalledFaces* faces_ = nullptr;
  // By family, the faces that drew characters face_ lacks.
  std::map<std::string, std::unique_ptr<TPDFTrueTypeRasterizer2>> fallbacks_;
  TPDFTrueTypeParser ownParser_;
  // Names are resolved once; names of one glyph share its shape.
  std::map<std::string, const TPDFGenericShape*> shapeOfName_;
  std::map<int64_t, std::unique_ptr<TPDFGenericShape>> shapes_;
  TPDFGenericShape noOutline_;
  TFont font_;
};

// The stand-in for a Japanese base font without a program: it finds no
// outlines and adds nothing to the path, answering whether the name carried
// a glyph number above 0.
class TPDFSimpleTrueTypeRasterizer : public TPDFFontRasterizer {
 public:
  TFont& GetFont() { return font_; }
  bool DrawGlyph(TPDFGenericCanvas& canvas, const TPdxMatrix& matrix, double x, double y,
                 const std::string& glyphName) override;
  double GetGlyphScale() override { return 1.0; }

 private:
  TFont font_;
};

}  // namespace orv::pdx
