// Every glyph of the installed URW OpenType fonts, loaded through their
// OpenType wrapper and as the bare CFF table, and of a generated CID-keyed
// program, drawn through the CFF loader and the Type 2 interpreter against
// FreeType's unhinted outline; Symbol and ZapfDingbats reached by Unicode.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CFFBuilder.h"
#include "FreeTypeOutline.h"
#include "PdxFontConstants.h"
#include "PdxType1.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

const std::filesystem::path kUrwFolder = "/usr/share/fonts/opentype/urw-base35";

TFTFace MemoryFace(FT_Library library, const std::string& data) {
  FT_Face raw = nullptr;
  FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), static_cast<FT_Long>(data.size()), 0,
                     &raw);
  return TFTFace(raw);
}

// The "CFF " table cut from the OpenType table directory, read here
// without the loader's parser.
std::string CFFTable(const std::string& otf) {
  auto u16 = [&](size_t at) { return uint32_t(uint8_t(otf[at])) << 8 | uint8_t(otf[at + 1]); };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  const uint32_t tables = u16(4);
  for (uint32_t t = 0; t < tables; ++t) {
    const size_t record = 12 + 16 * size_t{t};
    if (otf.compare(record, 4, "CFF ") == 0) return otf.substr(u32(record + 8), u32(record + 12));
  }
  return {};
}

TEST(PdxCFF, EveryUrwOpenTypeGlyphLoadsAlikeBothWaysAndMatchesFreeType) {
  const auto fonts = FontFilesIn(kUrwFolder, ".otf");
  if (fonts.empty()) GTEST_SKIP() << "no URW OpenType fonts";
  EXPECT_EQ(fonts.size(), 35u);
  const TFTLibrary library = NewFreeTypeLibrary();
  ASSERT_TRUE(library);
  for (const auto& path : fonts) {
    const std::string otf = orvtest::ReadFile(path);
    const std::string cff = CFFTable(otf);
    ASSERT_FALSE(cff.empty()) << path;
    TPDFType1Decoder wrapped, bare;
    ASSERT_TRUE(wrapped.LoadCFF(otf)) << path;
    ASSERT_TRUE(bare.LoadCFF(cff)) << path;
    EXPECT_EQ(wrapped.GlyphNames(), bare.GlyphNames()) << path;
    EXPECT_EQ(wrapped.CharStrings(), bare.CharStrings()) << path;
    const TFTFace face = MemoryFace(library.get(), otf);
    ASSERT_TRUE(face) << path;
    EXPECT_EQ(static_cast<FT_Long>(bare.GlyphNames().size()), face->num_glyphs) << path;
    CompareEveryNamedGlyph(bare, face.get(), path.filename().string());
  }
}

// Two font dictionaries whose subroutine 0 differ, chosen by FDSelect
// format 3; the glyphs use the operators of the format.
orvtest::TCFFFont GeneratedCIDFont() {
  orvtest::TCFFFont font;
  font.CIDKeyed = true;
  font.GlobalSubrs = {"0 300 rlineto return"};
  font.FontDictSubrs = {{"400 0 rlineto return"}, {"200 100 300 0 100 -100 rrcurveto return"}};
  const std::string square = "0 0 rmoveto -107 callsubr 0 300 rlineto -300 0 rlineto endchar";
  font.Glyphs = {
      {"0", "500 50 0 rmoveto 400 hlineto 600 vlineto -400 hlineto endchar"},
      {"3", "600 " + square},
      {"10", "50 0 rmoveto -107 callsubr -107 callgsubr -600 0 rlineto endchar"},
      {"11", "0 50 50 150 hstemhm 0 40 hintmask #c0 100 100 rmoveto 200 0 0 200 -200 0 rlinecurve "
             "hintmask #40 0 100 100 100 100 0 100 -100 rcurveline endchar"},
      {"12", "100 100 rmoveto -107 callsubr 50 100 100 100 hhcurveto 30 50 100 100 100 vvcurveto "
             "100 100 100 100 hvcurveto 100 100 100 100 vhcurveto -300 -300 rlineto endchar"},
      {"20", "0 0 rmoveto 100 100 40 100 100 100 100 hflex 0 300 rlineto -100 0 -100 -30 -100 0 -100 30 "
             "-100 0 -100 0 50 flex endchar"},
      {"21", "0 0 rmoveto 100 20 100 30 100 100 100 -20 100 hflex1 0 200 rlineto "
             "-100 10 -100 20 -100 0 -100 -20 -100 -10 0 flex1 endchar"},
      {"30", "100 0 rmoveto 300 hlineto 7 2 2 mul 100 mul 4 sqrt div 2 1 roll drop 0 index add vlineto "
             "-107 callsubr -300 hlineto endchar"},
  };
  // GIDs 0-2 use font dictionary 0, GIDs 3-7 dictionary 1.
  font.FDSelectData = std::string("\x03\x00\x02\x00\x00\x00\x00\x03\x01\x00\x08", 11);
  return font;
}

TEST(PdxCFF, GeneratedCIDKeyedFontDrawsLikeFreeType) {
  const TFTLibrary library = NewFreeTypeLibrary();
  ASSERT_TRUE(library);
  const std::string cff = GeneratedCIDFont().Build();
  const TFTFace face = MemoryFace(library.get(), cff);
  ASSERT_TRUE(face);
  TPDFType1Decoder decoder;
  ASSERT_TRUE(decoder.LoadCFF(cff));
  // A bare CID-keyed program's glyph indices are CIDs to FreeType.
  const std::vector<int> cids = {0, 3, 10, 11, 12, 20, 21, 30};
  ASSERT_EQ(decoder.GlyphNames().size(), cids.size());
  EXPECT_EQ(face->num_glyphs, cids.back() + 1);
  double worst = 0;
  for (size_t g = 0; g < cids.size(); ++g) {
    const std::string name = "CID:" + std::to_string(cids[g]);
    ASSERT_EQ(decoder.GlyphNames()[g], name);
    for (const double ppem : {100.0, 20.0}) {
      const double share = CompareGlyphWithFreeType(decoder, face.get(), static_cast<FT_UInt>(cids[g]), name, ppem);
      worst = std::max(worst, share);
      EXPECT_LE(share, kMaxOffShare) << name << " at " << ppem << " px/em";
    }
  }
  std::printf("generated CID-keyed font: worst %.4f%% of pixels off\n", worst * 100);
}

// The names the font collection gives the codes: Symbol's Unicode values,
// ZapfDingbats' built-in encoding; the URW programs' cmaps are keyed by
// those codes, so FreeType finds each code's glyph through them.
TEST(PdxCFF, SymbolAndDingbatsCodesDrawLikeFreeType) {
  const TFTLibrary library = NewFreeTypeLibrary();
  ASSERT_TRUE(library);
  for (const int32_t number : {kSymbolFontNumber, kDingbatsFontNumber}) {
    const auto decoder = LoadStandardCFFFont(number);
    if (!decoder) GTEST_SKIP() << "the URW OpenType fonts are not installed";
    const std::filesystem::path path =
        kUrwFolder / (number == kSymbolFontNumber ? "StandardSymbolsPS.otf" : "D050000L.otf");
    const std::string data = orvtest::ReadFile(path);
    const TFTFace face = MemoryFace(library.get(), data);
    ASSERT_TRUE(face);
    ASSERT_EQ(FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE), 0);
    TPdxGlyphNames names;
    if (number == kSymbolFontNumber) GetSymbolUnicodeNames(names);
    else decoder->GetEncodingNames(names);
    int compared = 0;
    for (FT_ULong code = 32; code < 256; ++code) {
      const std::string& name = names[code];
      const FT_UInt gid = FT_Get_Char_Index(face.get(), code);
      if (name.empty() || name == ".notdef" || gid == 0) continue;
      EXPECT_LE(CompareGlyphWithFreeType(*decoder, face.get(), gid, name, 50), kMaxOffShare)
          << path.filename() << " code " << code << " " << name;
      ++compared;
    }
    EXPECT_GE(compared, 188) << path;
  }
}

}  // namespace
}  // namespace orv::pdx
