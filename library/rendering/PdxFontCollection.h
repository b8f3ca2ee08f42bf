#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GraphicsTypes.h"
#include "PdxCMap.h"
#include "PdxColorManagement.h"
#include "PdxFontConstants.h"
#include "PdxFontRasterizer.h"
#include "PdxWidthLookup.h"

namespace orv::pdx {

// A range of a text CMap: code c of first..last stands for the characters
// v + c - first of every value v.
struct TPDFCMapEntry {
  uint16_t First = 0;
  uint16_t Last = 0;
  std::vector<int32_t> Values;
};
using TPDFCMap = std::vector<TPDFCMapEntry>;

// Widths of a composite font: a default and the CID ranges of /W.
struct TPDFCIDWidths {
  int32_t Default = 1000;
  TPdxWidthLookup Ranges;

  int32_t Of(uint32_t cid) const { return Ranges.WidthOf(cid, Default); }
};

// Where a glyph of vertical writing goes (ISO 32000-1, 9.7.4.3), in glyph
// units: its vertical advance, and the vertical origin's place from the
// horizontal one.
struct TPDFVerticalMetric {
  double Advance = -1000;
  double OriginX = 0;
  double OriginY = 880;
};

// /DW2 and /W2 of a composite font that writes vertically. A CID /W2 does
// not name has the defaults, its origin over the middle of its width.
struct TPDFCIDVerticalMetrics {
  double DefaultOriginY = 880;
  double DefaultAdvance = -1000;
  TPdxRangeLookup<TPDFVerticalMetric> Ranges;

  TPDFVerticalMetric Of(uint32_t cid, double width) const {
    const TPDFVerticalMetric* given = Ranges.Find(cid);
    return given ? *given : TPDFVerticalMetric{DefaultAdvance, width / 2, DefaultOriginY};
  }
};

// One loaded font.
struct TPDFFontCollectionData {
  int32_t ObjectNumber = 0;  // 0 for a direct dictionary
  uint32_t Program = 0;      // the entry's place in its collection: names its font program in glyph caches
  TPdxGlyphWidths Widths{};  // 1/1000 of text space per single-byte code
  std::string BaseFontName = "Arial";
  std::unique_ptr<TPDFFontRasterizer> Rasterizer;
  bool InstalledProgram = false;  // the rasterizer draws an installed font
  TPdxGlyphNames GlyphNames;
  bool Composite = false;
  std::unique_ptr<TPDFCIDWidths> CIDWidths;  // null for simple fonts
  double Ascent = 0;
  double Descent = 0;
  std::array<std::u16string, 256> UnicodeTexts;
  TPDFCMap ToUnicode;
  int32_t FirstChar = 0;
  int32_t LastChar = 0;
  std::string CIDToGIDMap;  // two bytes a CID, high byte first
  bool OneByteCodes = false;  // a simple font's, by its ToUnicode map
  std::string EncodingCMapName;
  // An embedded encoding CMap's codespace, which reads a string's codes;
  // empty for an encoding by name.
  TPdxCodespace EncodingCodespace;
  // An embedded encoding CMap's codes to CIDs (Values: the first code's
  // CID); empty when codes are CIDs.
  TPDFCMap EncodingCIDs;
  // The named CMap an embedded encoding CMap builds on, which reads the
  // codes the embedded lines leave out; empty when none.
  std::string UsedCMapName;
  std::string CIDSystemInfo;  // registry-ordering-supplement
  // A composite font whose encoding writes vertically; null for one that
  // writes horizontally.
  std::unique_ptr<TPDFCIDVerticalMetrics> VerticalMetrics;
};

class TPDFImageDecoder;
class TPdxInstalledFaces;

// The glyph procedures of a Type 3 font. The renderer runs them as content;
// DrawGlyph is a self-contained interpreter of paths (m l c h f cm), which
// paints only where the procedure says "f", and of inline images, which it
// draws on a TPDFPicasso.
class TPDFType3Rasterizer : public TPDFFontRasterizer {
 public:
  TPDFType3Rasterizer();
  ~TPDFType3Rasterizer() override;
  TPDFType3Rasterizer(const TPDFType3Rasterizer&) = delete;
  TPDFType3Rasterizer& operator=(const TPDFType3Rasterizer&) = delete;

  // The dictionary is the document's and outlives the rasterizer.
  void LoadFont(TPDFDictionary& dictionary);
  // Empty when the name is unknown (names are case-sensitive). Decodes the
  // glyph's stream on first use; the text lives as long as the rasterizer.
  const std::string& GetCharProc(const std::string& glyphName);
  bool DrawGlyph(TPDFGenericCanvas& canvas, const TPdxMatrix& matrix, double x, double y,
                 const std::string& glyphName) override;
  double GetGlyphScale() override { return 1.0; }
  TPDFDictionary* FontDictionary() const { return dictionary_; }

  TPdxMatrix FontMatrix = {1, 0, 0, 1, 0, 0};
  TPDFPackedColor FillColor = 0;

 private:
  // An inline image of a glyph procedure, decoded once: where its header
  // starts (just after "BI") and where reading resumes after it.
  struct TGlyphImage {
    size_t Start = 0;
    size_t Resume = 0;
    std::unique_ptr<TPDFImageDecoder> Decoder;
  };
  // Draws the image whose header starts at position and moves position past
  // it; false when no image could be read there.
  bool DrawInlineImage(TPDFGenericCanvas& canvas, const TPdxMatrix& m, const std::string& glyphName,
                       std::string_view text, size_t& position);

  TPDFDictionary* dictionary_ = nullptr;
  // By glyph name, the procedure's stream (null for a direct value).
  std::map<std::string, TPDFIndRef*> procedures_;
  // What each stream decodes to, shared by the names that point at it.
  std::map<const TPDFStream*, std::string> decoded_;
  // By glyph name; a procedure with several images keeps one entry each.
  std::map<std::string, std::vector<TGlyphImage>> images_;
};

// Chooses an installed family and style for a PDF base-font name; the
// descriptor flags decide the family when no family matches. The face is
// bold when the name, the descriptor's /FontWeight (0 when it has none) or
// its ForceBold flag says so.
void MapBaseFontName(TFont& font, std::string_view baseFont, int32_t flags, double fontWeight = 0);

// The fonts of one rendering: each font reference and each direct font
// dictionary is loaded once and kept until the collection goes. Nothing
// throws out of loading; bad values fall back to defaults.
class TPDFFontCollection {
 public:
  TPDFFontCollection();
  ~TPDFFontCollection();
  TPDFFontCollection(const TPDFFontCollection&) = delete;
  TPDFFontCollection& operator=(const TPDFFontCollection&) = delete;

  void SelectFont(TPDFIndRef& reference);
  // Nothing changes when no entry has the number.
  void SelectFontByNumber(int32_t objectNumber);
  // Makes current again what Current() gave earlier: a direct font
  // dictionary has no number to find it by.
  void Reselect(TPDFFontCollectionData* entry) { current_ = entry; }
  // A direct dictionary is loaded on its first selection only: fonts of a
  // page are selected at every Tf.
  void SelectFontDict(TPDFDictionary& dictionary);
  // Appends the font's entry (a Type0 font: its descendant's).
  void LoadFont(TPDFObject* fontObject);
  // The character codes of a composite font's string.
  size_t GetCodes(std::string_view s, std::vector<uint32_t>& codes) const;
  std::u16string GetUnicode(int64_t code) const;
  // The CID of a composite font's code; a code no range of an embedded
  // encoding CMap covers gives 0.
  uint32_t GetCID(uint32_t code) const;

  TPDFFontCollectionData* Current() const { return current_; }
  size_t EntryCount() const { return entries_.size(); }
  TPDFObject* ResolveRef(TPDFObject* object) const;

  // The list of /W: CID ranges reach at most 0xFFFF.
  std::unique_ptr<TPDFCIDWidths> ParseCIDWidths(const TPDFArray& w, int32_t defaultWidth) const;
  // /DW2 and /W2 of a CID font dictionary, as ParseCIDWidths reads /W.
  std::unique_ptr<TPDFCIDVerticalMetrics> ParseVerticalMetrics(TPDFDictionary& cidFont) const;
  // Records of 513 bytes (high byte, 256 big-endian widths); zero widths skipped.
  static std::unique_ptr<TPDFCIDWidths> LoadBuiltInCIDWidths(std::string_view records, int32_t defaultWidth);

  // A /ToUnicode or embedded /Encoding CMap; oneByte tells whether its first
  // codespace range is written with two hex digits. Ranges in file order.
  static TPDFCMap ParseTextCMap(std::string_view text, bool& oneByte);
  // The ranges of every codespace block, in file order; ranges past the
  // limit and ranges of more than four bytes are dropped.
  static TPdxCodespace ParseCodespace(std::string_view text);
  // The cidrange lines of an encoding CMap, then its cidchar lines, each in
  // file order: a later line replaces an earlier one.
  static TPDFCMap ParseCIDCMap(std::string_view text);

  // The installed faces of the document (not owned); the collection reads
  // its own when none is given.
  TPdxInstalledFaces* InstalledFaces = nullptr;
  TPDFLookupObject OnLookupObject;
  TPDFStreamHook OnBeforeStreamData;
  TPDFStreamHook OnAfterStreamData;
  bool MakeRasterizers = false;
  bool TextExtraction = false;

 private:
  class TLoader;
  void Append(std::unique_ptr<TPDFFontCollectionData> entry);
  TPdxInstalledFaces& Faces();
  int64_t IndexOfObjectNumber(int32_t number) const;
  void RebuildIndex();

  std::vector<std::pair<int32_t, size_t>> index_;  // object number, entry; ascending
  std::vector<std::unique_ptr<TPDFFontCollectionData>> entries_;
  std::map<const TPDFDictionary*, size_t> directEntries_;
  TPDFFontCollectionData* current_ = nullptr;
  std::unique_ptr<TPdxInstalledFaces> ownFaces_;
};

}  // namespace orv::pdx
