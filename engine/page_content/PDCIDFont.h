#pragma once

#include <map>
#include <memory>
#include <vector>

#include "PDFont.h"
#include "PDRangeIndex.h"

namespace orv {

class TovPDArray;
class TovPDCMap;
class TovPDStream;

// Widths of the codes first..last, in text space per unit font size.
struct TCIDWidths {
  uint16_t first;
  uint16_t last;
  double width;
};

// Vertical metrics (/W2) of the CIDs first..last, in text space per unit font size.
struct TCIDVerticals {
  uint16_t first;
  uint16_t last;
  double advance;
  double originX;
  double originY;
};

// A composite (Type0) font: codes decoded through its encoding CMap, widths
// from the descendant's /W and /DW.
class TovPDCIDFont : public TovPDFont {
 public:
  TovPDCIDFont(TovPDDocument* document, TovPDResource* resources, TovPDDictionary* dictionary,
               std::string_view resourceName, std::string_view baseFont);
  ~TovPDCIDFont() override;

  bool IsCIDFont() const override { return true; }
  // 1 over a CMap that writes vertically (Identity-V, /WMode 1).
  int32_t GetWritingMode() const override;
  // By the encoding CMap's code-space ranges; two bytes where it has none.
  size_t HexCodeBytes(std::string_view bytes) const override;
  bool GetNextChar(std::u32string_view text, size_t pos, TovPDCharInfo& info) const override;
  double GetWidth(uint16_t code) const override;
  const TovPDCMap* GetEncodingCMap() const { return cmap_.get(); }
  // The encoding is a CMap program (embedded or predefined), not an Identity CMap.
  bool HasCMapProgram() const;

  // Writing side: a Type0 font over a TrueType program, Identity-H coded,
  // whose codes are glyph indices.
  TovPDCIDFont(TovPDDocument* document, TovPDResource* resources, std::string_view resourceName,
               std::string_view baseFont);
  // The Type0 font, its descendant, descriptor and an empty ToUnicode stream.
  void CreateFontObject() override;
  // Writes the used codes into the ToUnicode map and the descendant's /W.
  void Update() override;
  // Writing side: a code the written text uses, its width in glyph units
  // and its character. A code met again keeps what it was first given.
  void AddUsedCode(uint16_t code, double width, char16_t unicode);
  void SetStemV(double stemV) { stemV_ = stemV; }

 private:
  struct TUsedCode {
    double width;
    char16_t unicode;
  };
  std::string ToUnicodeText() const;
  std::unique_ptr<TovPDArray> UsedWidths() const;

  void Read();
  // The /Encoding CMap, its companion named after the collection
  // (Registry-Ordering) with "-UCS2".
  bool ReadEncoding(const std::string& collection);
  void ReadWidths(const TovPDDictionary& descendant);
  double CIDWidth(int32_t cid) const;
  // Widths in glyph units of the CIDs first..last.
  void AddWidths(int64_t first, int64_t last, double width);
  void ReadVerticals(const TovPDDictionary& descendant);
  // With horizontal width, in text space per unit font size.
  TovPDCharInfo::TVertical CIDVertical(int32_t cid, double width) const;
  // The code as the show string holds it: one character, or two bytes for
  // an Identity-like CMap.
  uint32_t RawCode(std::u32string_view text, size_t pos) const;
  void ReadGlyphUnicodes(const TovPDDictionary& descendant);
  // The text the program's name of the glyph a CID shows gives; empty for none.
  std::u16string_view TextOfGlyph(int32_t cid) const;
  std::u16string TextOf(uint32_t code, int32_t cid) const;

  std::unique_ptr<TovPDCMap> cmap_;
  double defaultWidth_ = 1.0;
  std::vector<TCIDWidths> widths_;
  // Over widths_: the first range holding a code gives its width.
  TovPDRangeIndex widthIndex_;
  // /DW2 and /W2: the default advance and origin height, and the CIDs' own.
  TovPDCharInfo::TVertical defaultVertical_;
  std::vector<TCIDVerticals> verticals_;
  TovPDRangeIndex verticalIndex_;
  // Filled only beside a ToUnicode map, for the codes it leaves out: the
  // text of each glyph's name, and the CIDToGIDMap's stream (empty
  // for /Identity).
  std::vector<std::u16string> glyphTexts_;
  std::vector<uint16_t> cidToGid_;
  // Writing side.
  // By code, in code order.
  std::map<uint16_t, TUsedCode> usedCodes_;
  double stemV_ = 0;
  TovPDDictionary* descendant_ = nullptr;
  TovPDStream* toUnicode_ = nullptr;
};

}  // namespace orv
