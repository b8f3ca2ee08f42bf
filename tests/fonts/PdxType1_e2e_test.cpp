// Every glyph of the installed URW base fonts, and of generated fonts that
// use seac, flex, div, hint replacement, lenIV 0 and -1 and a hexadecimal
// eexec part, drawn through the Type 1 decoder against FreeType's unhinted
// outline; the built-in encodings against the fonts' metric files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FreeTypeOutline.h"
#include "PdxStructure.h"
#include "PdxType1.h"
#include "TestPaths.h"
#include "Type1Builder.h"

namespace orv::pdx {
namespace {

const std::filesystem::path kUrwFolder = "/usr/share/fonts/type1/urw-base35";

// All tests here prepare a decoder with these three steps in this order: split the program by its
// three part lengths, then parse the cleartext part, then the private part.
void Load(TPDFType1Decoder& decoder, const orvtest::TType1Font::TProgram& program) {
  decoder.SplitFontData(program.Data, program.Length1, program.Length2, program.Length3);
  decoder.ParseCleartext();
  decoder.ParsePrivate();
}

// The .t1 files of the URW folder.
std::vector<std::filesystem::path> UrwFonts() { return FontFilesIn(kUrwFolder, ".t1"); }

TEST(PdxType1, EveryUrwGlyphMatchesFreeTypesOutline) {
  const auto fonts = UrwFonts();
  if (fonts.empty()) GTEST_SKIP() << "no URW base fonts";
  // The URW base set has 35 fonts.
  EXPECT_EQ(fonts.size(), 35u);
  const TFTLibrary library = NewFreeTypeLibrary();
  // The wrapper is empty when FreeType cannot be initialized.
  ASSERT_TRUE(library);
  for (const auto& path : fonts) {
    FT_Face raw = nullptr;
    ASSERT_EQ(FT_New_Face(library.get(), path.c_str(), 0, &raw), 0) << path;
    const TFTFace face(raw);
    TPDFType1Decoder decoder;
    Load(decoder, orvtest::SplitType1File(orvtest::ReadFile(path.string())));
    // The decoder must name exactly as many glyphs as FreeType counts.
    EXPECT_EQ(static_cast<FT_Long>(decoder.GlyphNames().size()), face->num_glyphs) << path;
    CompareEveryNamedGlyph(decoder, face.get(), path.filename().string());
  }
}

// The codes of "C code ; WX w ; N name ;" lines; unlisted codes are empty.
TPdxGlyphNames AfmEncoding(const std::filesystem::path& afm) {
  // Indexed by character code 0–255; codes no line sets stay as empty strings.
  TPdxGlyphNames names;
  std::ifstream in(afm);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("C ")) continue;
    std::istringstream fields(line.substr(2));
    // Codes that fail to parse keep -1. Unencoded glyphs, listed as "C -1 ;", fail the range check
    // as well.
    int code = -1;
    fields >> code;
    const size_t n = line.find("; N ");
    if (code < 0 || code > 255 || n == std::string::npos) continue;
    std::istringstream nameField(line.substr(n + 4));
    // "C 65 ; WX 722 ; N A ; B …" stores "A" at 65, since >> stops at the first space.
    nameField >> names[static_cast<size_t>(code)];
  }
  return names;
}

TEST(PdxType1, UrwBuiltInEncodingsMatchTheMetricFiles) {
  const auto fonts = UrwFonts();
  if (fonts.empty()) GTEST_SKIP() << "no URW base fonts";
  for (const auto& path : fonts) {
    TPDFType1Decoder decoder;
    Load(decoder, orvtest::SplitType1File(orvtest::ReadFile(path.string())));
    TPdxGlyphNames ours;
    decoder.GetEncodingNames(ours);
    // The metric file sits next to the font, with the same stem and an .afm extension.
    const auto afm = std::filesystem::path(path).replace_extension(".afm");
    const TPdxGlyphNames theirs = AfmEncoding(afm);
    // The cleartext read as a dictionary names the font the metrics name.
    const std::string metrics = orvtest::ReadFile(afm);
    // 10 is the length of "\nFontName ", so at points to the first letter of the name.
    const size_t at = metrics.find("\nFontName ") + 10;
    auto* fontName = PdxCast<TPDFName>(decoder.FontDictionary().GetValue("FontName"));
    ASSERT_NE(fontName, nullptr) << path.filename();
    // The name runs to the end of its line, whether that ends in \r or \n.
    EXPECT_EQ(fontName->Value, metrics.substr(at, metrics.find_first_of("\r\n", at) - at)) << path.filename();
    for (size_t code = 0; code < 256; ++code) {
      // The decoder fills unused codes with .notdef, while the metric file leaves them empty, so
      // .notdef counts as empty here.
      const std::string& name = ours[code] == ".notdef" ? std::string() : ours[code];
      EXPECT_EQ(name, theirs[code]) << path.filename() << " code " << code;
    }
  }
}

orvtest::TType1Font FeatureFont(int lenIV, orvtest::TEexecForm form) {
  orvtest::TType1Font font;
  font.LenIV = lenIV;
  font.Form = form;
  // The glyphs call the three subroutines appended here as numbers 4, 5 and 6, so they must follow
  // exactly four standard ones. Subroutine 4 runs othersubr 3 and then calls the subroutine number
  // it leaves, 6 in glyph B.
  font.Subrs = orvtest::StandardType1Subrs();
  font.Subrs.push_back("1 3 callothersubr pop callsubr return");  // hint replacement
  font.Subrs.push_back("300 0 rlineto return");
  font.Subrs.push_back("0 50 hstem 0 40 vstem return");  // replacement hints
  // div glyph: 1000/20 = 50 bearing, 1400/2 = 700 width, then lines of 1000/2 = 500, 2100/3 = 700
  // and -999/3 = -333. Aacute: base code 65 (A) and accent code 194 (acute in StandardEncoding),
  // shifted 160 - 30 = 130 right and 80 up. flex: subroutine 1 opens the flex, seven rmoveto and
  // "2 callsubr" pairs give the reference and six control points, and subroutine 0 closes it with
  // height 50. sbw: bearing (30,10) and width (600,0).
  font.Glyphs = {
      {".notdef", "0 500 hsbw endchar"},
      {"A", "50 600 hsbw 0 0 rmoveto 250 700 rlineto 250 -700 rlineto closepath 100 100 rmoveto 5 callsubr "
            "0 100 rlineto -300 0 rlineto closepath endchar"},
      {"acute", "20 333 hsbw 80 600 rmoveto 100 150 rlineto 40 -30 rlineto -100 -120 rlineto closepath endchar"},
      // The accent sits at adx - asb, and its own bearing moves it again.
      {"Aacute", "50 600 hsbw 30 160 80 65 194 seac"},
      {"B", "40 600 hsbw 0 0 rmoveto 0 100 200 hstem 6 4 callsubr 0 700 rlineto 200 0 200 100 0 200 rrcurveto "
            "0 100 -100 100 -100 50 vhcurveto -50 -100 100 -50 hvcurveto -200 0 rlineto closepath endchar"},
      // A flex of a shallow dip along the bottom edge.
      {"flex", "30 700 hsbw 0 0 rmoveto 0 500 rlineto 600 0 rlineto 0 -500 rlineto 1 callsubr -300 0 rmoveto 2 callsubr "
               "-100 0 rmoveto 2 callsubr -100 -20 rmoveto 2 callsubr -100 0 rmoveto 2 callsubr -100 0 rmoveto "
               "2 callsubr -100 20 rmoveto 2 callsubr -100 0 rmoveto 2 callsubr 50 30 0 0 callsubr closepath endchar"},
      // Quotients FreeType's whole font units hold exactly.
      {"div", "1000 20 div 1400 2 div hsbw 0 0 rmoveto 1000 2 div 0 rlineto 0 2100 3 div rlineto "
              "-999 3 div -100 rlineto closepath endchar"},
      {"sbw", "30 10 600 0 sbw 0 0 rmoveto 300 0 rlineto 0 300 rlineto closepath endchar"},
  };
  return font;
}

TEST(PdxType1, GeneratedFontsDrawLikeFreeType) {
  struct TCase {
    int lenIV;
    orvtest::TEexecForm form;
    const char* why;
  } cases[] = {
      {4, orvtest::TEexecForm::Binary, "the usual program"},
      {0, orvtest::TEexecForm::Binary, "charstrings without random bytes"},
      {-1, orvtest::TEexecForm::Binary, "charstrings not encrypted"},
      {4, orvtest::TEexecForm::Hex, "an eexec part in hexadecimal digits"},
  };
  const TFTLibrary library = NewFreeTypeLibrary();
  ASSERT_TRUE(library);
  for (const TCase& c : cases) {
    const auto program = FeatureFont(c.lenIV, c.form).Build();
    FT_Face raw = nullptr;
    // FreeType reads the same generated bytes from memory that the decoder splits.
    ASSERT_EQ(FT_New_Memory_Face(library.get(), reinterpret_cast<const FT_Byte*>(program.Data.data()),
                                 static_cast<FT_Long>(program.Data.size()), 0, &raw),
              0)
        << c.why;
    const TFTFace face(raw);
    TPDFType1Decoder decoder;
    Load(decoder, program);
    EXPECT_EQ(decoder.GlyphNames().size(), 8u) << c.why;
    // One comparison is expected back for each of the eight named glyphs.
    EXPECT_EQ(CompareEveryNamedGlyph(decoder, face.get(), c.why), 8);
  }
}

}  // namespace
}  // namespace orv::pdx
