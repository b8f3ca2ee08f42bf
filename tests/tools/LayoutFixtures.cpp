#include "LayoutFixtures.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "LibreOffice.h"
#include "PdfFixture.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orvtest {

namespace {

constexpr const char* kNimbusRoman = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Glyph widths by name from an AFM file.
std::map<std::string, int> AfmWidths(const std::string& afm) {
  std::map<std::string, int> widths;
  std::istringstream lines(afm);
  for (std::string line; std::getline(lines, line);) {
    size_t wx = line.find("WX "), n = line.find("; N ");
    if (line.rfind("C ", 0) != 0 || wx == std::string::npos || n == std::string::npos) continue;
    std::string name = line.substr(n + 4, line.find(' ', n + 4) - n - 4);
    widths[name] = std::stoi(line.substr(wx + 3));
  }
  return widths;
}

// pdfTeX's Computer Modern way: a Type 1 program whose own encoding puts
// ligatures at 11-15, quotes at 34 and 92 and the en dash at 123, embedded
// with no /Encoding and flagged symbolic. Made from Nimbus Roman by
// rewriting its clear-text encoding.
TLayoutFixture BuiltInEncoding() {
  TLayoutFixture fixture{"builtin-encoding", "",
                         "We filled two offices with fluffy baffles and waffles, said the officer at noon",
                         "\u201c\u201d\u2013", "-", "ligatures, quotes and dashes of the program's own encoding"};
  std::string program = ReadAll(std::string(kNimbusRoman) + ".t1");
  std::map<std::string, int> afm = AfmWidths(ReadAll(std::string(kNimbusRoman) + ".afm"));
  const std::string standard = "/Encoding StandardEncoding def";
  size_t at = program.find(standard);
  if (program.empty() || afm.empty() || at == std::string::npos) return fixture;
  std::map<int, std::string> names = {{11, "ff"}, {12, "fi"}, {13, "fl"}, {14, "ffi"}, {15, "ffl"},
                                      {32, "space"}, {34, "quotedblright"}, {44, "comma"},
                                      {92, "quotedblleft"}, {123, "endash"}};
  for (char c = 'a'; c <= 'z'; ++c) names[c] = std::string(1, c);
  for (char c = 'A'; c <= 'Z'; ++c) names[c] = std::string(1, c);
  std::string encoding = "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n";
  std::string widths;
  for (int code = 0; code < 256; ++code) {
    auto name = names.find(code);
    if (name != names.end()) encoding += "dup " + std::to_string(code) + " /" + name->second + " put\n";
    widths += std::to_string(name != names.end() ? afm[name->second] : 0) + " ";
  }
  program.replace(at, standard.size(), encoding + "readonly def");
  const std::string content =
      "BT /F1 14 Tf 72 700 Td (We \\014lled two o\\016ces with \\015u\\013y ba\\017es and wa\\017es,) Tj "
      "0 -20 Td (\\\\said the o\\016cer\" { at noon) Tj ET";
  const std::string objects =
      "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+NimbusRoman-Regular /FirstChar 0 /LastChar 255"
      " /Widths [" + widths + "] /FontDescriptor 6 0 R >>\nendobj\n"
      "6 0 obj\n<< /Type /FontDescriptor /FontName /ABCDEF+NimbusRoman-Regular /Flags 4"
      " /FontBBox [-168 -281 1000 924] /ItalicAngle 0 /Ascent 683 /Descent -217 /CapHeight 662 /StemV 85"
      " /FontFile 7 0 R >>\nendobj\n" +
      StreamObject(7, "/Length1 " + std::to_string(program.find("eexec") + 6) + " /Length2 " +
                          std::to_string(program.size() - program.find("eexec") - 6) + " /Length3 0",
                   program);
  fixture.pdf = MakeSimplePdf(content, "<< /Font << /F1 5 0 R >> >>", objects);
  return fixture;
}

constexpr const char* kHelvetica = "<< /Font << /F1 5 0 R >> >>";
constexpr const char* kHelveticaObject = "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n";

std::string Number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// Fake bold: a line drawn four times a fraction of a point apart, and a
// word whose every glyph is drawn three times before the next.
TLayoutFixture RepeatedGlyphs() {
  std::string content;
  for (int copy = 0; copy < 4; ++copy) {
    content += "BT /F1 14 Tf 1 0 0 1 " + Number(72 + 0.25 * copy) + " " + Number(700 + 0.1 * copy) +
               " Tm (Testing fake bold) Tj ET\n";
  }
  content += "BT /F1 12 Tf 72 680 Td (and plain text after it) Tj ET\n";
  const std::pair<char, double> glyphs[] = {{'B', 8.0}, {'o', 6.7}, {'l', 2.7}, {'d', 6.7}};
  double x = 72;
  for (const auto& [glyph, advance] : glyphs) {
    for (int copy = 0; copy < 3; ++copy) {
      content += "BT /F1 12 Tf 1 0 0 1 " + Number(x + 0.3 * copy) + " 660 Tm (" + std::string(1, glyph) + ") Tj ET\n";
    }
    x += advance;
  }
  content += "BT /F1 12 Tf 110 660 Td (glyph by glyph) Tj ET\n";
  return {"repeated-glyphs", MakeSimplePdf(content, kHelvetica, kHelveticaObject),
          "Testing fake bold and plain text after it Bold glyph by glyph", "", "-",
          "glyphs drawn over themselves are one glyph"};
}

std::string ShowAt(double x, double y, const std::string& text, int font = 1, int size = 10) {
  return "BT /F" + std::to_string(font) + " " + std::to_string(size) + " Tf " + Number(x) + " " + Number(y) +
         " Td (" + text + ") Tj ET\n";
}

// A table of text columns whose cell holds a bold label and, overlapping
// its end as over-wide advances make it, a value in another font.
TLayoutFixture GluedCell() {
  const std::vector<std::vector<std::string>> rows = {{"Language", "Release", "Scale"},
                                                      {"English", "2019", "1:100"},
                                                      {"Japanese", "", "1:250"},
                                                      {"German", "2023", "1:500"}};
  const double columns[] = {72, 220, 370};
  std::string content;
  double y = 700;
  for (size_t row = 0; row < rows.size(); ++row, y -= 24) {
    for (size_t column = 0; column < rows[row].size(); ++column) {
      if (!rows[row][column].empty()) content += ShowAt(columns[column], y, rows[row][column], row == 0 ? 2 : 1);
    }
  }
  content += ShowAt(220, 652, "No", 2) + ShowAt(229, 652, "11:55");
  return {"glued-cell",
          MakeSimplePdf(content, "<< /Font << /F1 5 0 R /F2 6 0 R >> >>",
                        std::string(kHelveticaObject) +
                            "6 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>\nendobj\n"),
          "Language Release Scale English 2019 1:100 Japanese No 11:55 1:250 German 2023 1:500", "", "4x3",
          "words apart in a cell stay apart"};
}

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// A composite font whose ToUnicode map names only some of its codes: the
// others are DejaVu Sans's glyphs by their names, and one code is no glyph
// of the font at all.
TLayoutFixture PartialToUnicode() {
  TLayoutFixture fixture{"partial-tounicode", "", "Hello world again", "", "-",
                         "codes the ToUnicode map leaves out"};
  const std::string program = ReadAll("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  FT_Library library = nullptr;
  if (program.empty() || FT_Init_FreeType(&library) != 0) return fixture;
  FT_Face face = nullptr;
  std::map<char, unsigned> glyphs;
  const auto* bytes = reinterpret_cast<const FT_Byte*>(program.data());
  if (FT_New_Memory_Face(library, bytes, static_cast<FT_Long>(program.size()), 0, &face) == 0) {
    for (char c : std::string("Helo wrdagin")) glyphs[c] = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  if (glyphs.empty()) return fixture;
  std::string mapped;
  for (char c : std::string("Helo ")) mapped += "<" + Hex4(glyphs[c]) + "> <" + Hex4(static_cast<unsigned>(c)) + ">\n";
  const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                           "/CMapName /Partial def 1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                           "5 beginbfchar\n" + mapped +
                           "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  auto shown = [&](const std::string& text) {
    std::string hex;
    for (char c : text) hex += Hex4(glyphs[c]);
    return "<" + hex + ">";
  };
  // 0x3A48 is past the font's last glyph: nothing names it.
  const std::string content = "BT /F1 14 Tf 72 700 Td " + shown("Hello") + " Tj <3A48> Tj " + shown(" world") +
                              " Tj 0 -20 Td " + shown("again") + " Tj ET";
  const std::string objects =
      "5 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+DejaVuSans /Encoding /Identity-H"
      " /DescendantFonts [6 0 R] /ToUnicode 8 0 R >>\nendobj\n"
      "6 0 obj\n<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+DejaVuSans /CIDToGIDMap /Identity"
      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 600 /FontDescriptor 7 0 R"
      " >>\nendobj\n"
      "7 0 obj\n<< /Type /FontDescriptor /FontName /ABCDEF+DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232]"
      " /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 9 0 R >>\nendobj\n" +
      StreamObject(8, "", cmap) + StreamObject(9, "/Length1 " + std::to_string(program.size()), program);
  fixture.pdf = MakeSimplePdf(content, kHelvetica, objects);
  return fixture;
}

constexpr const char* kHarbourProse =
    "The harbour master walked along the north quay at first light, counting the boats that had come in "
    "overnight and writing their names into the ledger he carried under his arm. Most of them were trawlers "
    "from the islands, low in the water with the weight of the catch, and their crews were already unloading "
    "boxes of haddock and whiting onto the stones. A ferry waited at the east pier for the tide, its engines "
    "turning over slowly while the deck hands coiled ropes and checked the fenders along the hull.";

// The bytes of a PDF groff and Ghostscript make from a troff source; empty
// when either is missing.
std::string GroffPdf(const std::string& stem, const std::string& source) {
  if (!HaveTool("groff") || !HaveTool("ps2pdf")) return {};
  const std::filesystem::path folder = ScratchDir() / "layout-fixtures";
  std::filesystem::create_directories(folder);
  const std::filesystem::path troff = folder / (stem + ".tr");
  const std::filesystem::path pdf = folder / (stem + "-groff.pdf");
  std::ofstream(troff) << source;
  Run({"sh", "-c", "groff -Tps '" + troff.string() + "' | ps2pdf - '" + pdf.string() + "'"});
  return ReadAll(pdf.string());
}

// A manuscript's line numbers six digits' width left of its prose.
TLayoutFixture MarginLineNumbers() {
  const std::string source = std::string(".nh\n.nm 1 1 6\n.ll 6i\n") + kHarbourProse + "\n.nm\n";
  return {"line-numbers", GroffPdf("line-numbers", source),
          std::string("1 ") + kHarbourProse, "", "-",
          "a number in the margin keeps its line a paragraph, the number at its start"};
}

// Level lines around a line on a baseline tilted six degrees by a matrix
// that is no exact rotation and a line set with a skewed matrix: both are
// left out as rotated text is, not spread a letter a line.
TLayoutFixture TiltedLines() {
  const std::string content =
      "BT /F1 12 Tf 72 700 Td (The level line before) Tj ET\n"
      "BT /F1 12 Tf 0.9934 0.1131 -0.1132 0.9936 72 660 Tm (Tilted stamp) Tj ET\n"
      "BT /F1 12 Tf 1.4 -0.7 0.7 0.7 300 660 Tm (Skewed label) Tj ET\n"
      "BT /F1 12 Tf 1 0 0.2 1 72 600 Tm (An oblique level line) Tj ET\n"
      "BT /F1 12 Tf 72 580 Td (and the level line after) Tj ET\n";
  TLayoutFixture fixture{"tilted-lines", MakeSimplePdf(content, kHelvetica, kHelveticaObject),
                         "The level line before An oblique level line and the level line after", "", "-",
                         "tilted lines are left out as rotated text is"};
  fixture.onlyThese = true;
  return fixture;
}

// Two columns: running text on the left, three display equations on the
// right at heights between the text's lines, beside no line of it.
TLayoutFixture SparseColumns() {
  const char* const left[] = {"The harbour master walked along", "the north quay at first light and",
                              "counted the boats that had come in", "overnight, writing their names into",
                              "the ledger he carried under his arm.", "Most of them were trawlers from the",
                              "islands, low in the water with the", "weight of the catch, and their crews",
                              "were already unloading the boxes."};
  const std::pair<double, const char*> right[] = {{0.5, "n = n mod p"}, {3.5, "g(x) = 2 cos x"}, {6.5, "f(y) = y + 1"}};
  std::string content;
  for (size_t line = 0; line < std::size(left); ++line) content += ShowAt(72, 700 - 14.0 * line, left[line], 1, 11);
  for (const auto& [line, text] : right) content += ShowAt(340, 700 - 14 * line, text, 1, 11);
  return {"sparse-columns", MakeSimplePdf(content, kHelvetica, kHelveticaObject),
          std::string(left[0]) + " " + left[1] + " " + left[2] + " " + left[3] + " " + left[4] + " " + left[5] + " " +
              left[6] + " " + left[7] + " " + left[8] + " n = n mod p g(x) = 2 cos x f(y) = y + 1",
          "", "-", "a gutter the height of both columns keeps a sparse column apart"};
}

// Advance widths in thousandths of an em of the characters' glyphs in a
// font file, and their glyph indices; empty when FreeType cannot read it.
struct TGlyphMetrics {
  std::map<char32_t, unsigned> glyphs;
  std::map<char32_t, long> widths;
};

TGlyphMetrics MetricsOf(const std::string& program, const std::u32string& characters) {
  TGlyphMetrics metrics;
  FT_Library library = nullptr;
  if (program.empty() || FT_Init_FreeType(&library) != 0) return metrics;
  FT_Face face = nullptr;
  const auto* bytes = reinterpret_cast<const FT_Byte*>(program.data());
  if (FT_New_Memory_Face(library, bytes, static_cast<FT_Long>(program.size()), 0, &face) == 0) {
    for (char32_t c : characters) {
      const FT_UInt glyph = FT_Get_Char_Index(face, c);
      if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) continue;
      metrics.glyphs[c] = glyph;
      metrics.widths[c] = face->glyph->metrics.horiAdvance * 1000 / face->units_per_EM;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return metrics;
}

// A subset TrueType font as many producers write one: codes 2, 3, ... in
// the order the characters are first used, and a ToUnicode map that leaves
// out code 2, the word space. The space glyph still moves the pen, and its
// gap parts the words, also where a small TJ adjustment follows it.
TLayoutFixture UnmappedSpaceGlyph() {
  const std::string lines[] = {"Developing measurement scales for the survey", "of harbour users and their boats"};
  TLayoutFixture fixture{"unmapped-space", "", std::string(lines[0]) + " " + lines[1], "", "-",
                         "a space glyph without a Unicode value still parts two words"};
  fixture.onlyThese = fixture.peerReads = true;
  const std::string program = ReadAll("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  std::map<char, int> codes;
  std::u32string used;
  for (const std::string& line : lines)
    for (char c : " " + line)
      if (codes.emplace(c, static_cast<int>(codes.size()) + 2).second) used.push_back(static_cast<char32_t>(c));
  const TGlyphMetrics metrics = MetricsOf(program, used);
  if (metrics.widths.size() != used.size()) return fixture;
  std::string widths, mapped;
  for (char32_t c : used) {
    widths += std::to_string(metrics.widths.at(c)) + " ";
    if (c != U' ') mapped += "<" + Hex4(static_cast<unsigned>(codes.at(static_cast<char>(c)))) + "> <" +
                             Hex4(static_cast<unsigned>(c)) + ">\n";
  }
  const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                           "/CMapName /Subset def 1 begincodespacerange <00> <FF> endcodespacerange\n" +
                           std::to_string(used.size() - 1) + " beginbfchar\n" + mapped +
                           "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  // Each word its own string in TJ, the space at a word's end and a kern of
  // a fiftieth of an em after it; the second line one string.
  auto hex = [&](std::string_view text) {
    std::string digits;
    for (char c : text) digits += Hex4(static_cast<unsigned>(codes.at(c))).substr(2);
    return "<" + digits + ">";
  };
  std::string first = "[";
  std::istringstream words(lines[0]);
  for (std::string word; words >> word;) first += hex(word + " ") + " 20 ";
  first.back() = ']';
  const std::string content = "BT /F1 12 Tf 72 700 Td " + first + " TJ 0 -16 Td " + hex(lines[1]) + " Tj ET";
  const std::string objects =
      "5 0 obj\n<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+DejaVuSans /FirstChar 2 /LastChar " +
      std::to_string(used.size() + 1) + " /Widths [" + widths + "] /FontDescriptor 6 0 R /ToUnicode 7 0 R >>\nendobj\n"
      "6 0 obj\n<< /Type /FontDescriptor /FontName /ABCDEF+DejaVuSans /Flags 4 /FontBBox [-1021 -463 1793 1232]"
      " /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 8 0 R >>\nendobj\n" +
      StreamObject(7, "", cmap) + StreamObject(8, "/Length1 " + std::to_string(program.size()), program);
  fixture.pdf = MakeSimplePdf(content, kHelvetica, objects);
  return fixture;
}

// Japanese in a CID font of the Adobe-Japan1 collection under /Identity-H,
// with no ToUnicode map: the codes are the collection's CIDs, whose text
// comes from the installed Adobe-Japan1-UCS2 companion. Without a program
// (a CIDFontType0 a viewer substitutes), or with IPA Gothic embedded as a
// CIDFontType2 whose CIDToGIDMap leads each CID to its glyph.
TLayoutFixture JapaneseWithoutToUnicode(bool embedded) {
  // マーケットモデル, 市場の動きを読む and 東京都港区 as Adobe-Japan1 CIDs.
  const std::vector<std::pair<std::u32string, std::vector<unsigned>>> lines = {
      {U"マーケットモデル", {986, 660, 941, 959, 964, 990, 963, 999}},
      {U"市場の動きを読む", {2210, 2516, 887, 3208, 854, 923, 3233, 905}},
      {U"東京都港区", {3174, 1688, 3150, 2003, 1760}}};
  TLayoutFixture fixture{embedded ? "japanese-embedded-no-tounicode" : "japanese-cidfonttype0-no-tounicode", "",
                         "マーケットモデル 市場の動きを読む 東京都港区", "", "-",
                         "CIDs of Adobe-Japan1 read through the collection's Unicode map, not as characters"};
  fixture.onlyThese = fixture.peerReads = true;
  std::string content = "BT /F1 16 Tf 72 700 Td";
  for (const auto& [text, cids] : lines) {
    std::string hex;
    for (unsigned cid : cids) hex += Hex4(cid);
    content += " <" + hex + "> Tj 0 -24 Td";
  }
  content += " ET";
  const std::string system = " /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> /DW 1000";
  if (!embedded) {
    fixture.pdf = MakeSimplePdf(
        content, kHelvetica,
        "5 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiKakuGo-W5 /Encoding /Identity-H"
        " /DescendantFonts [6 0 R] >>\nendobj\n"
        "6 0 obj\n<< /Type /Font /Subtype /CIDFontType0 /BaseFont /HeiseiKakuGo-W5" + system +
            " /FontDescriptor 7 0 R >>\nendobj\n"
            "7 0 obj\n<< /Type /FontDescriptor /FontName /HeiseiKakuGo-W5 /Flags 4 /FontBBox [-92 -250 1010 922]"
            " /ItalicAngle 0 /Ascent 752 /Descent -221 /CapHeight 737 /StemV 114 >>\nendobj\n");
    return fixture;
  }
  const std::string program = ReadAll("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
  std::u32string characters;
  for (const auto& [text, cids] : lines) characters += text;
  const TGlyphMetrics metrics = MetricsOf(program, characters);
  if (metrics.glyphs.size() != std::set<char32_t>(characters.begin(), characters.end()).size()) return fixture;
  std::string gidMap(2 * 3234, '\0');
  for (const auto& [text, cids] : lines) {
    for (size_t i = 0; i < cids.size(); ++i) {
      const unsigned glyph = metrics.glyphs.at(text[i]);
      gidMap[2 * cids[i]] = static_cast<char>(glyph >> 8);
      gidMap[2 * cids[i] + 1] = static_cast<char>(glyph & 0xFF);
    }
  }
  fixture.pdf = MakeSimplePdf(
      content, kHelvetica,
      "5 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+IPAGothic /Encoding /Identity-H"
      " /DescendantFonts [6 0 R] >>\nendobj\n"
      "6 0 obj\n<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+IPAGothic" + system +
          " /CIDToGIDMap 8 0 R /FontDescriptor 7 0 R >>\nendobj\n"
          "7 0 obj\n<< /Type /FontDescriptor /FontName /ABCDEF+IPAGothic /Flags 4 /FontBBox [-832 -300 1000 1000]"
          " /ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 880 /StemV 80 /FontFile2 9 0 R >>\nendobj\n" +
          StreamObject(8, "", gidMap) + StreamObject(9, "/Length1 " + std::to_string(program.size()), program));
  return fixture;
}

// Writes two programs whose glyphs are named after the glyph list
// specification's conventions (uniXXXX, suffixes, underscore ligatures):
// a bare CFF program drawn from Nimbus Roman and a TrueType program drawn
// from DejaVu Sans, their widths in the order of the names, and the names.
constexpr const char* kMakeNamedGlyphFonts = R"PY(
import sys
from io import BytesIO
from fontTools.ttLib import TTFont
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen

out = sys.argv[1]
# Each glyph name the fonts carry, and the glyph of the source face drawn under it.
NAMES = [('T_h', 'T'), ('e', 'e'), ('space', 'space'), ('uniFB01', 'fi'), ('g', 'g'), ('u', 'u'), ('r', 'r'),
         ('o', 'o'), ('f', 'f'), ('one.os', 'one'), ('eight.os', 'eight'), ('four.os', 'four'), ('two.os', 'two'),
         ('s', 's'), ('h', 'h'), ('w', 'w'), ('m', 'm'), ('a.sc', 'a'), ('l', 'l'), ('c', 'c'), ('p', 'p'),
         ('i', 'i'), ('t', 't'), ('a', 'a'), ('n', 'n'), ('d', 'd'), ('f_f_i', 'fi'), ('f_i', 'fi'),
         ('uni0053', 'S')]

def build(source, cff):
    face = TTFont(source)
    glyphs, cmap = face.getGlyphSet(), face.getBestCmap()
    by_name = {n: n for n in glyphs.keys()}
    def source_glyph(name):
        if name in by_name:
            return name
        return cmap[{'fi': 0xFB01}.get(name, ord(name[0]))]
    order = ['.notdef'] + [n for n, _ in NAMES]
    sources = {'.notdef': '.notdef'}
    sources.update({n: source_glyph(s) for n, s in NAMES})
    units = face['head'].unitsPerEm
    builder = FontBuilder(units, isTTF=not cff)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({})
    metrics = {n: face['hmtx'][sources[n]] for n in order}
    if cff:
        charstrings = {}
        for n in order:
            pen = T2CharStringPen(metrics[n][0], glyphs)
            glyphs[sources[n]].draw(pen)
            charstrings[n] = pen.getCharString()
        builder.setupCFF('NamedGlyphs', {'FullName': 'NamedGlyphs'}, charstrings, {})
    else:
        outlines = {}
        for n in order:
            pen = TTGlyphPen(glyphs)
            glyphs[sources[n]].draw(pen)
            outlines[n] = pen.glyph()
        builder.setupGlyf(outlines)
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({'familyName': 'NamedGlyphs', 'styleName': 'Regular'})
    builder.setupOS2()
    builder.setupPost(keepGlyphNames=True)
    data = BytesIO()
    builder.save(data)
    made = TTFont(BytesIO(data.getvalue()))
    program = made.reader['CFF '] if cff else data.getvalue()
    widths = ' '.join(str(round(metrics[n][0] * 1000 / units)) for n, _ in NAMES)
    return program, widths

for stem, source, cff in (('cff', '/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf', True),
                          ('ttf', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', False)):
    program, widths = build(source, cff)
    open(out + '/' + stem + '.font', 'wb').write(program)
    open(out + '/' + stem + '.widths', 'w').write(widths)
open(out + '/names', 'w').write(' '.join(n for n, _ in NAMES))
)PY";

// Text set in fonts whose glyph names the glyph list does not hold, as
// LaTeX's and OpenType fonts name their figures, small capitals and
// ligatures: a subset's codes from 33 in the order of the names, one line
// in a Type 1 font over the CFF program, one in a TrueType font.
TLayoutFixture NamedGlyphs() {
  const std::string words = "The figure of 1842 shows small capitals in Sets and office files";
  TLayoutFixture fixture{"named-glyphs", "", words + " " + words, "", "-",
                         "glyph names of the naming conventions give their text"};
  fixture.onlyThese = fixture.peerReads = true;
  const std::filesystem::path folder = ScratchDir() / "layout-fixtures" / "named-glyphs";
  std::filesystem::create_directories(folder);
  Run({"/usr/bin/python3", "-c", kMakeNamedGlyphFonts, folder.string()});
  const std::string names = ReadAll((folder / "names").string());
  const std::string cff = ReadAll((folder / "cff.font").string());
  const std::string ttf = ReadAll((folder / "ttf.font").string());
  if (names.empty() || cff.empty() || ttf.empty()) return fixture;
  std::map<std::string, int> codes;
  std::string differences = "/Encoding << /Differences [33";
  std::istringstream listed(names);
  for (std::string name; listed >> name;) {
    codes.emplace(name, 33 + static_cast<int>(codes.size()));
    differences += " /" + name;
  }
  differences += "] >> /FirstChar 33 /LastChar " + std::to_string(32 + codes.size());
  const std::string shown =
      "T_h e space uniFB01 g u r e space o f space one.os eight.os four.os two.os space s h o w s space s m a.sc l l "
      "space c a p i t a l s space i n space uni0053 e t s space a n d space o f_f_i c e space f_i l e s";
  std::string hex;
  std::istringstream glyphs(shown);
  for (std::string name; glyphs >> name;) hex += Hex4(static_cast<unsigned>(codes.at(name))).substr(2);
  const std::string content = "BT /F1 14 Tf 72 700 Td <" + hex + "> Tj /F2 14 Tf 0 -30 Td <" + hex + "> Tj ET";
  auto font = [&](int number, const std::string& subtype, const std::string& name, const std::string& widths,
                  const std::string& file) {
    return std::to_string(number) + " 0 obj\n<< /Type /Font /Subtype /" + subtype + " /BaseFont /" + name + " " +
           differences + " /Widths [" + widths + "] /FontDescriptor " + std::to_string(number + 2) +
           " 0 R >>\nendobj\n" + std::to_string(number + 2) + " 0 obj\n<< /Type /FontDescriptor /FontName /" + name +
           " /Flags 32 /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700"
           " /StemV 80 /" + file + " " + std::to_string(number + 4) + " 0 R >>\nendobj\n";
  };
  const std::string objects =
      font(5, "Type1", "ABCDEF+NamedSerif", ReadAll((folder / "cff.widths").string()), "FontFile3") +
      font(6, "TrueType", "GHIJKL+NamedSans", ReadAll((folder / "ttf.widths").string()), "FontFile2") +
      StreamObject(9, "/Subtype /Type1C", cff) + StreamObject(10, "/Length1 " + std::to_string(ttf.size()), ttf);
  fixture.pdf = MakeSimplePdf(content, "<< /Font << /F1 5 0 R /F2 6 0 R >> >>", objects);
  return fixture;
}

// Plane geometry whose plus and equals signs come from the Symbol font and
// are drawn after the letters of the page, as producers that set one font
// after the other do: in a line of prose, in a centred display and, set
// tightly, at a line's end. The signs belong between the letters.
TLayoutFixture SymbolsDrawnLast() {
  // Times-Italic O 722, A B 611, C 667; Symbol plus and equal 549, at 12 points.
  constexpr double kOA = 15.996, kOB = 15.996, kSign = 6.588;
  std::string letters, signs;
  // "OA + OB = OC" with its left end at x; answers where it ends.
  auto formula = [&](double x, double y, double gap) {
    const std::pair<const char*, double> parts[] = {{"OA", kOA}, {"+", kSign}, {"OB", kOB}, {"=", kSign}, {"OC", 0}};
    for (const auto& [text, width] : parts) {
      (std::string(text).size() == 1 ? signs : letters) += ShowAt(x, y, text, std::string(text).size() == 1 ? 2 : 3, 12);
      x += width + gap;
    }
    return x + 16.66;
  };
  letters += ShowAt(72, 700, "In the plane the vectors of a parallelogram satisfy", 1, 12);
  letters += ShowAt(formula(72, 684, 3), 684, " where C is the far corner.", 1, 12);
  formula(250, 650, 3);
  letters += ShowAt(72, 620, "and the sum does not depend on the order:", 1, 12);
  formula(300, 620, 1.5);
  const std::string fonts = "<< /Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R >> >>";
  const std::string objects =
      "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>\nendobj\n"
      "6 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>\nendobj\n"
      "7 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Times-Italic >>\nendobj\n";
  TLayoutFixture fixture{"symbols-drawn-last", MakeSimplePdf(letters + signs, fonts, objects),
                         "In the plane the vectors of a parallelogram satisfy OA OB OC where C is the far corner "
                         "OA OB OC and the sum does not depend on the order OA OB OC",
                         "+=", "-", "signs of another font drawn after the letters keep their places"};
  fixture.onlyThese = fixture.peerReads = true;
  fixture.phrases = {"OA + OB = OC where", "OA + OB = OC and the sum", "order: OA + OB = OC"};
  return fixture;
}

// A one-page PDF of a page dictionary's own entries (a /MediaBox, a
// /Rotate) over the content, in Helvetica.
std::string PagePdf(const std::string& pageEntries, const std::string& content, const std::string& objects = "") {
  return FillPdfTemplate(
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R " + pageEntries + " /Resources " + kHelvetica +
      " /Contents 4 0 R >>\nendobj\n" + StreamObject(4, "", content) +
      (objects.empty() ? std::string(kHelveticaObject) : objects) +
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

// Upright text on a portrait page that qpdf gives /Rotate 180: shown
// upside down, its lines run leftwards from the top right. Empty without qpdf.
std::string UpsideDownPage() {
  if (!HaveTool("qpdf")) return {};
  const std::string content =
      "BT /F1 14 Tf 72 700 Td (Page 3 - blue, 180, trim-to-crop=10) Tj ET\n"
      "BT /F1 14 Tf 72 660 Td (Harbour dues for the winter season) Tj ET\n"
      "BT /F1 11 Tf 72 632 Td (Vessels under twelve metres pay the reduced rate) Tj 0 -16 Td "
      "(and moor along the inner wall of the basin) Tj ET\n";
  const std::filesystem::path folder = ScratchDir() / "layout-fixtures";
  std::filesystem::create_directories(folder);
  const std::filesystem::path upright = folder / "upright.pdf";
  const std::filesystem::path turned = folder / "upright-turned.pdf";
  std::ofstream(upright, std::ios::binary) << PagePdf("/MediaBox [0 0 612 792]", content);
  Run({"qpdf", "--rotate=+180", upright.string(), turned.string()});
  return ReadAll(turned.string());
}

// Landscape pages as producers make them: a portrait /MediaBox, a /Rotate,
// and content whose text matrix or cm turns the text back so that it reads
// level on the page a viewer shows. Text that runs up the shown page is a
// line of its own; text aslant is left out, as a label set at an angle.
std::vector<TLayoutFixture> TurnedBackPages() {
  const std::string portrait = "/MediaBox [0 0 612 792]";
  // Shown at 90 degrees a user point (x, y) stands at (y, 612 - x): text
  // running up the portrait box reads left to right.
  const std::string quarterTurn =
      "BT /F1 14 Tf 0 1 -1 0 72 72 Tm (Harbour dues for the winter season) Tj ET\n"
      "BT /F1 11 Tf 0 1 -1 0 100 72 Tm (Vessels under twelve metres pay the reduced rate) Tj ET\n"
      "BT /F1 11 Tf 0 1 -1 0 116 72 Tm (and moor along the inner wall of the basin) Tj ET\n"
      "BT /F1 11 Tf 300 200 Td (Upright in the box) Tj ET\n"
      "BT /F1 11 Tf -0.5 0.866 -0.866 -0.5 400 300 Tm (Stamped aslant) Tj ET\n";
  const std::string turnedByCm =
      "q 0 1 -1 0 612 0 cm\n"
      "BT /F1 14 Tf 72 540 Td (Harbour dues for the winter season) Tj ET\n"
      "BT /F1 11 Tf 72 512 Td (Vessels under twelve metres pay the reduced rate) Tj 0 -16 Td "
      "(and moor along the inner wall of the basin) Tj ET\nQ\n";
  // Shown at 180 degrees (x, y) stands at (612 - x, 792 - y); at 270 at (792 - y, x).
  const std::string halfTurn =
      "BT /F1 14 Tf -1 0 0 -1 540 92 Tm (Harbour dues for the winter season) Tj ET\n"
      "BT /F1 11 Tf -1 0 0 -1 540 120 Tm (Vessels under twelve metres pay the reduced rate) Tj ET\n"
      "BT /F1 11 Tf -1 0 0 -1 540 136 Tm (and moor along the inner wall of the basin) Tj ET\n";
  const std::string threeQuarterTurn =
      "BT /F1 14 Tf 0 -1 1 0 540 720 Tm (Harbour dues for the winter season) Tj ET\n"
      "BT /F1 11 Tf 0 -1 1 0 512 720 Tm (Vessels under twelve metres pay the reduced rate) Tj ET\n"
      "BT /F1 11 Tf 0 -1 1 0 496 720 Tm (and moor along the inner wall of the basin) Tj ET\n";
  const std::string words = "Harbour dues for the winter season Vessels under twelve metres pay the reduced rate "
                            "and moor along the inner wall of the basin";
  std::vector<TLayoutFixture> fixtures = {
      {"rotate90-text-matrix", PagePdf(portrait + " /Rotate 90", quarterTurn), words + " Upright in the box", "", "-",
       "a landscape page whose text matrix turns its lines back; a line upright in the box is a line of its own, "
       "one aslant stays out"},
      {"rotate90-cm", PagePdf(portrait + " /Rotate 90", turnedByCm), words, "", "-",
       "a landscape page whose cm turns the whole content back"},
      {"rotate180-text-matrix", PagePdf(portrait + " /Rotate 180", halfTurn), words, "", "-",
       "a page shown upside down whose text is turned back"},
      {"rotate270-text-matrix", PagePdf(portrait + " /Rotate 270", threeQuarterTurn), words, "", "-",
       "a page turned the other way whose text is turned back"},
      {"cm-turned-unrotated",
       PagePdf(portrait, "BT /F1 12 Tf 72 700 Td (The level line of the page) Tj ET\n"
                         "q 0 1 -1 0 400 300 cm BT /F1 12 Tf 0 0 Td (Turned up the page) Tj ET Q\n"),
       "The level line of the page Turned up the page", "", "-",
       "text a cm alone turns runs up a page of mostly level text: a line of its own, not a letter a line"},
  };
  fixtures.push_back({"rotate180-upright", UpsideDownPage(), "Page 3 - blue, 180, trim-to-crop=10 " + words, "", "-",
                      "a page qpdf turned by 180 degrees over upright text: read as the text runs"});
  // pdftotext reads the line running up before the level one.
  for (TLayoutFixture& fixture : fixtures) {
    fixture.onlyThese = true;
    fixture.peerReads = fixture.name != "cm-turned-unrotated";
  }
  return fixtures;
}

// groff's landscape output through Ghostscript: a portrait page, /Rotate
// 90 and lines set with the text matrix 0 1 -1 0.
TLayoutFixture LandscapeGroff() {
  const std::string source = std::string(".nh\n.ll 9i\n") + kHarbourProse + "\n";
  TLayoutFixture fixture{"landscape-groff", "", kHarbourProse, "", "-",
                         "Ghostscript turns a landscape page with /Rotate 90 and the text matrix"};
  fixture.peerReads = true;
  if (!HaveTool("groff") || !HaveTool("ps2pdf")) return fixture;
  const std::filesystem::path folder = ScratchDir() / "layout-fixtures";
  std::filesystem::create_directories(folder);
  const std::filesystem::path troff = folder / "landscape.tr";
  const std::filesystem::path pdf = folder / "landscape-groff-made.pdf";
  std::ofstream(troff) << source;
  Run({"sh", "-c", "groff -P-l -P-pa4 -Tps '" + troff.string() + "' | ps2pdf - '" + pdf.string() + "'"});
  fixture.pdf = ReadAll(pdf.string());
  return fixture;
}

constexpr const char* kLandscapeOffice = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:page-layout style:name="Wide">
   <style:page-layout-properties fo:page-width="29.7cm" fo:page-height="21cm" style:print-orientation="landscape"
    fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/>
  </style:page-layout>
  <style:style style:name="Cell" style:family="table-cell">
   <style:table-cell-properties fo:padding="0.1cm" fo:border="0.5pt solid #000000"/>
  </style:style>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="Wide"/>
 </office:master-styles>
 <office:body>
  <office:text>
   <text:p>Berth occupancy over the summer months, as the harbour office recorded it for the council.</text:p>
   <table:table table:name="Berths">
    <table:table-column table:number-columns-repeated="4"/>
    <table:table-row>
     <table:table-cell table:style-name="Cell"><text:p>Berth</text:p></table:table-cell>
     <table:table-cell table:style-name="Cell"><text:p>June</text:p></table:table-cell>
     <table:table-cell table:style-name="Cell"><text:p>July</text:p></table:table-cell>
     <table:table-cell table:style-name="Cell"><text:p>August</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell table:style-name="Cell"><text:p>North quay</text:p></table:table-cell>
     <table:table-cell table:style-name="Cell"><text:p>1120</text:p></table:table-cell>
     <table:table-cell table:style-name="Cell"><text:p>1240</text:p></table:table-cell>
     <table:table-cell table:style-name="Cell"><text:p>1315</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell table:style-name="Cell"><text:p>East basin</text:p></table:table-cell>
     <table:table-cell table:style-name="Cell"><text:p>790</text:p></table:table-cell>
     <table:table-cell table:style-name="Cell"><text:p>860</text:p></table:table-cell>
     <table:table-cell table:style-name="Cell"><text:p>905</text:p></table:table-cell>
    </table:table-row>
   </table:table>
  </office:text>
 </office:body>
</office:document>
)";

// LibreOffice's landscape page (a wide /MediaBox) made a portrait page shown
// at 90 degrees: qpdf turns the content with a cm (flattening a /Rotate 270)
// and then gives the page /Rotate 90, so it reads level as before.
TLayoutFixture LandscapeOffice() {
  TLayoutFixture fixture{"landscape-office", "",
                         "Berth occupancy over the summer months, as the harbour office recorded it for the council. "
                         "Berth June July August North quay 1120 1240 1315 East basin 790 860 905",
                         "", "3x4", "a LibreOffice landscape table on a portrait page with /Rotate 90, turned by cm"};
  fixture.peerReads = true;
  if (!HaveTool("soffice") || !HaveTool("qpdf")) return fixture;
  const std::filesystem::path folder = ScratchDir() / "layout-fixtures";
  std::filesystem::create_directories(folder);
  const std::filesystem::path source = folder / "landscape-office.fodt";
  std::ofstream(source) << kLandscapeOffice;
  const std::vector<std::filesystem::path> made = ConvertWithOffice({source}, "pdf");
  if (made.empty()) return fixture;
  const std::filesystem::path flat = folder / "landscape-office-flat.pdf";
  const std::filesystem::path turned = folder / "landscape-office-turned.pdf";
  Run({"qpdf", "--rotate=+270", "--flatten-rotation", made.front().string(), flat.string()});
  Run({"qpdf", "--rotate=+90", flat.string(), turned.string()});
  fixture.pdf = ReadAll(turned.string());
  return fixture;
}

}  // namespace

std::vector<TLayoutFixture> LayoutFixtures() {
  std::vector<TLayoutFixture> fixtures = {BuiltInEncoding(),   RepeatedGlyphs(), GluedCell(),
                                          PartialToUnicode(),  MarginLineNumbers(), TiltedLines(),
                                          SparseColumns(),     LandscapeGroff(),    LandscapeOffice(),
                                          UnmappedSpaceGlyph(), JapaneseWithoutToUnicode(false),
                                          JapaneseWithoutToUnicode(true),  NamedGlyphs(),
                                          SymbolsDrawnLast()};
  for (TLayoutFixture& fixture : TurnedBackPages()) fixtures.push_back(std::move(fixture));
  return fixtures;
}

}  // namespace orvtest
