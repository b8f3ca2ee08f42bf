#include "LayoutFixtures.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>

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

}  // namespace

std::vector<TLayoutFixture> LayoutFixtures() {
  return {BuiltInEncoding(),  RepeatedGlyphs(),    GluedCell(),   PartialToUnicode(),
          MarginLineNumbers(), TiltedLines(),      SparseColumns()};
}

}  // namespace orvtest
