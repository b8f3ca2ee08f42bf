#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "PDEncoding.h"
#include "PDFont.h"
#include "PDProgramEncoding.h"

namespace orv {

class TovBuiltInFont;
class TovPDArray;

// A simple font (Type 1, Type1C, Type 3, TrueType and unknown subtypes): one
// byte per character, a 256-entry encoding and 256 widths settled once.
class TovPD8bitFont : public TovPDFont {
 public:
  TovPD8bitFont(TovPDDocument* document, TovPDResource* resources, TovPDDictionary* dictionary,
                std::string_view resourceName, std::string_view baseFont, TovPDFontKind kind);
  ~TovPD8bitFont() override;

  bool GetNextChar(std::u32string_view text, size_t pos, TovPDCharInfo& info) const override;
  // Codes past 255 have no width.
  double GetWidth(uint16_t code) const override { return code < 256 ? widths_[code] : 0.0; }
  std::string_view GetGlyphName(uint8_t code) const { return encoding_[code]; }
  bool GetHasEncoding() const { return hasEncoding_; }
  bool GetHasDifferences() const { return hasDifferences_; }
  // Writing side: a simple font with no PDF objects yet.
  TovPD8bitFont(TovPDDocument* document, TovPDResource* resources, std::string_view resourceName,
                std::string_view baseFont, TovPDFontKind kind);
  // The descriptor and the font dictionary; /Widths from the output widths
  // of the output codes.
  void CreateFontObject() override;
  // Embeds a TrueType program as the descriptor's /FontFile2.
  void EmbedTrueTypeProgram(TStream& program);
  // Writing side: what CreateFontObject writes (widths in glyph units).
  void SetOutputWidth(uint8_t code, double width) { outputWidths_[code] = width; }
  void SetOutputCodes(int32_t first, int32_t last) {
    firstCode_ = first;
    lastCode_ = last;
  }
  void SetOutputEncodingName(std::string_view name) { outputEncodingName_ = name; }
  void SetStemV(double stemV) { stemV_ = stemV; }

  // The size of the font's em in text space per unit font size: 1, except
  // for Type 3 fonts, whose glyph space is their own. Their em is judged
  // from the widths (a letter is about half an em wide) and the aspect of
  // the font matrix.
  double GetEmScale() const { return emScale_; }

 private:
  void ApplyAlias(std::string& name);
  void ApplyMetrics(const TovBuiltInFont& metrics);
  void CleanFontName();
  void ReadEncoding(const TovBuiltInFont* metrics);
  bool ChooseNamedEncoding(const TovPDBaseObject* name);
  void ChooseDefaultEncoding(const TovBuiltInFont* metrics, bool hasEncodingEntry);
  bool ChooseProgramEncoding();
  void ReadDifferences(const TovPDBaseObject* differences);
  void ReadWidths(const TovBuiltInFont* metrics);
  void WidthsFromMetrics(const TovBuiltInFont& metrics);
  bool IsType1Kind() const;
  // The glyph name a code's text comes from; empty where the code is its own value.
  std::string_view TextGlyphName(uint8_t code) const;
  // The text of a code when the ToUnicode map has none: from its glyph
  // name, or the code itself; the zero character for none.
  std::u16string CodeText(uint8_t code) const;
  // A Type 3 code names a drawing: its text is what its glyph name gives,
  // else the number that names a bitmap font's glyph, else the code itself,
  // as other readers take them; empty for a control character.
  std::u16string Type3CodeText(uint8_t code) const;
  // CodeText worked out once per code.
  const std::u16string& KeptCodeText(uint8_t code) const;
  void JudgeType3Em();

  std::unique_ptr<TovPDArray> OutputWidths() const;

  TovEncodingArray encoding_{};
  // The names encoding_ points at when the program's own encoding holds.
  std::unique_ptr<TovProgramEncoding> programNames_;
  bool hasEncoding_ = false;
  bool hasDifferences_ = false;
  std::array<double, 256> widths_{};
  double emScale_ = 1.0;
  // Writing side.
  std::array<double, 256> outputWidths_{};
  double stemV_ = 0;
  std::string outputEncodingName_;
  int32_t firstCode_ = 0;
  int32_t lastCode_ = 0;
  TovPDDictionary* descriptor_ = nullptr;
  // Filled as codes are met; everything CodeText reads is settled at construction.
  mutable std::array<std::optional<std::u16string>, 256> codeTexts_{};
};

}  // namespace orv
