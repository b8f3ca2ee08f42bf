#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "PdxFontConstants.h"
#include "PdxFontRasterizer.h"
#include "PdxType1Op.h"

namespace orv::pdx {

class TPDFDictionary;
class TPDFStream;
class TPDFStructure;

// The glyph rasterizer of Type 1 programs (and, through the CFF loader, of
// CFF programs). Loading fills the glyph tables; each glyph name is
// interpreted once into operations and walked once into a cached shape.
// Nothing throws.
class TPDFType1Decoder : public TPDFFontRasterizer {
 public:
  TPDFType1Decoder();
  ~TPDFType1Decoder() override;

  // Cuts a FontFile stream by /Length1, /Length2, /Length3; where a length
  // is not above 0 or the data runs short, at "eexec" and the trailing
  // zeros instead (false when the data has no "eexec"). Either way the
  // encrypted part starts after "eexec" and the white space after it. Data
  // kept in font file segments is cut by its segment headers instead.
  bool SplitFontFile(const TPDFStream& stream);
  bool SplitFontData(std::string_view data, int64_t length1, int64_t length2, int64_t length3);
  // Reads the cleartext as the font dictionary (false when it is none) and
  // the built-in encoding from its /Encoding.
  bool ParseCleartext();
  bool ParsePrivate();
  // Fills the tables from a CFF program (bare, or an OpenType font with a
  // "CFF " table, or the face of a collection ReadCFFProgram chooses by
  // faceName); false only for an OpenType font without that table.
  // Its glyphs are then also found by "U+" and four hexadecimal digits,
  // through the OpenType font's Unicode cmap or the glyph list.
  bool LoadCFF(std::string_view data, std::string_view faceName = {});
  // A FontFile3 stream: LoadCFF of its data after its filters.
  bool LoadCFFObject(const TPDFStream& stream);
  void GetEncodingNames(TPdxGlyphNames& names) const { names = encodingNames_; }
  // Type 1: each named glyph's own advance (its hsbw or sbw) through the
  // FontMatrix, in thousandths of text space; a code whose glyph the program
  // lacks keeps its width. CFF programs leave the widths alone.
  void ApplyWidths(const TPdxGlyphNames& names, TPdxGlyphWidths& widths);

  // eexec and charstring decryption; starts after "eexec" when the data
  // holds it and drops the first drop plain bytes.
  static std::string Decrypt(uint16_t key, uint16_t drop, std::string_view data);
  // Text to PostScript tokens, reading Subrs and binary charstring data.
  std::vector<std::string> Tokenize(std::string_view text);

  // A glyph's charstring as stored (Type 1: still encrypted); empty when not
  // found. Sets the current font dictionary (-1 outside CID-keyed CFF).
  std::string GetCharString(const std::string& glyphName);
  // Leaves the glyph's operations in Commands(); cached per name.
  bool GetCommands(const std::string& glyphName);
  bool BuildType1Commands(const std::string& glyphName);
  const TType1Ops& Commands() const { return commands_; }
  // The operations joined with blanks.
  std::string CommandsText() const;

  bool DrawGlyph(TPDFGenericCanvas& canvas, const TPdxMatrix& matrix, double x, double y,
                 const std::string& glyphName) override;
  double GetGlyphScale() override { return glyphScale_; }

  const std::vector<std::string>& GlyphNames() const { return glyphNames_; }
  // The font dictionary of the cleartext; empty until one is read. Owned by
  // the decoder.
  TPDFDictionary& FontDictionary() const { return *fontDictionary_; }
  // An indirect reference through OnLookupObject when set, else through its
  // document; other objects as they are.
  TPDFObject* FindObject(TPDFObject* object) const { return ResolveRef(object); }
  const std::vector<std::string>& CharStrings() const { return charStrings_; }
  bool IsCIDKeyed() const { return cidKeyed_; }
  // The glyphs were read whole: a Type 1 program's CharStrings closed by
  // their "end", a CFF program's INDEX inside its data. A program cut or
  // damaged inside its glyphs is one font engines refuse.
  bool GlyphsComplete() const { return glyphsComplete_; }
  int16_t LenIV() const { return lenIV_; }

 protected:
  enum class TProgramKind : uint8_t { Type1, CFF };
  // Type 2 charstrings into operations.
  virtual bool BuildCFFCommands(const std::string& glyphName);

  TProgramKind kind_ = TProgramKind::Type1;
  std::vector<std::pair<int32_t, std::string>> subroutines_;  // Type 1: number, data
  std::vector<std::string> cffSubroutines_;  // CFF: the top font's local subroutines
  std::vector<std::string> globalSubroutines_;
  std::vector<std::vector<std::string>> fontDictSubroutines_;
  std::vector<int32_t> fdSelect_;
  int32_t currentFontDict_ = -1;
  std::vector<std::string> glyphNames_;
  std::vector<std::string> charStrings_;
  TPdxGlyphNames encodingNames_;
  double glyphScale_ = 1.0;
  // Glyph space to 1/1000 em, from the program's FontMatrix; CID-keyed: per
  // font dictionary.
  TPdxMatrix fontMatrix_ = {1, 0, 0, 1, 0, 0};
  std::vector<TPdxMatrix> fontDictMatrices_;
  TType1Ops commands_;

 private:
  class TCharstringRun;
  bool SplitSegments(std::string_view data);
  bool SplitByLengths(std::string_view data, int64_t length1, int64_t length2, int64_t length3);
  bool SplitAtEexec(std::string_view data);
  std::string PlainCharstring(std::string_view stored) const;
  int64_t GlyphIndex(const std::string& glyphName);
  // The local subroutines of the current font dictionary; none for an
  // FDSelect entry beyond the FDArray.
  const std::vector<std::string>* CurrentLocalSubrs() const;
  std::string GetSubr(int32_t number) const;
  std::optional<double> GlyphAdvance(const std::string& glyphName);
  // The matrix of the glyph GetCharString found last.
  const TPdxMatrix& GlyphMatrix() const;
  void ReadFontMatrix(const TPDFDictionary& dictionary);
  void WalkOutline(TPDFGenericShape& shape) const;

  std::string cleartext_, encrypted_, trailer_;
  std::string rdName_ = "RD", ndName_ = "ND", npName_ = "NP";
  int16_t lenIV_ = 4;
  std::map<std::string, TType1Ops> commandCache_;
  struct TGlyphShape {
    std::unique_ptr<TPDFGenericShape> Shape;
    TPdxMatrix Matrix;
  };
  std::map<std::string, TGlyphShape> shapeCache_;
  std::unique_ptr<TPDFStructure> structure_;  // holds the font dictionary
  TPDFDictionary* fontDictionary_ = nullptr;
  bool cidKeyed_ = false;
  bool glyphsComplete_ = false;
  std::unordered_map<uint32_t, uint32_t> unicodeGlyphs_;
  // Name to its first glyph, built on the first search after loading.
  std::unordered_map<std::string, int64_t> glyphIndex_;
};

// The rasterizer of standard font kSymbolFontNumber or kDingbatsFontNumber:
// the installed URW OpenType (CFF) program through the CFF loader; nullptr
// for other numbers or when it is not installed. Symbol's "U+" code names
// reach its glyphs through the program's cmap; ZapfDingbats codes are named
// by the program's built-in encoding (GetEncodingNames).
std::unique_ptr<TPDFType1Decoder> LoadStandardCFFFont(int32_t standardFontNumber);

}  // namespace orv::pdx
