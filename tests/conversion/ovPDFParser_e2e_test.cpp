// Small PDFs through the page loop, the content extractor and the formatter
// into a recording writer: the paragraphs a page's text becomes.
#include "ovPDFParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PdfFixture.h"
#include "RecordingWriter.h"
#include "TestPaths.h"
#include "ovFormatter.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// F1 is Times; F2 is Times with codes 1 and 2 drawing the fi and ffl ligatures.
constexpr const char* kTimes =
    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"
    " /F2 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Differences [1 /fi /ffl] >> >> >> >>";

// The paragraphs written for a one-page PDF showing the content in Times.
std::vector<std::string> ConvertedParagraphs(const std::string& name, std::string_view content) {
  fs::path file = orvtest::ScratchDir() / (name + ".pdf");
  std::ofstream(file, std::ios::binary) << orvtest::MakeSimplePdf(content, kTimes);
  orvtest::RecordingWriter writer;
  TovFormatter formatter(writer);
  TovPDFParser parser(&formatter);
  parser.SetOptions(3);
  parser.OpenFile(file.string(), "");
  parser.Parse();
  return writer.Paragraphs();
}

struct TextCase {
  const char* name;
  const char* content;
  std::vector<std::string> expected;
  const char* why;
};

TEST(PDFParserText, GapsBetweenShownStringsBecomeWordBreaks) {
  const TextCase cases[] = {
      {"tex-kerns", "BT /F1 10 Tf 72 700 Td [(Hello)-333(there)-250(a)-333(word)] TJ ET", {"Hello there a word"},
       "TeX sets word gaps as TJ adjustments: a quarter em is a word break, also after one letter"},
      {"tex-tight", "BT /F1 10 Tf 72 700 Td [(tight)-200(line)] TJ ET", {"tight line"},
       "a shrunk gap of a fifth of an em is still narrower than the substitute font's space"},
      {"kerned", "BT /F1 10 Tf 72 700 Td [(W)80(ord)-50(s)] TJ ET", {"Words"},
       "kerns, even a positive one, join the letters of a word"},
      {"separate-tj", "BT /F1 10 Tf 72 700 Td (one) Tj 18 0 Td (two) Tj ET", {"one two"},
       "separate strings with a gap between them"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ConvertedParagraphs(c.name, c.content), c.expected) << c.why;
}

TEST(PDFParserText, TheClipKeepsGlyphsWhoseMiddleItHolds) {
  const TextCase cases[] = {
      {"clip-edge", "q 73.25 700 100 20 re W n BT /F1 11 Tf 73.3 705 Td (Female) Tj ET Q", {"Female"},
       "a form field's box starts 0.05 left of its first glyph's origin"},
      {"clip-outside", "q 200 700 100 20 re W n BT /F1 11 Tf 73.3 705 Td (Hidden) Tj 130 0 Td (Shown) Tj ET Q",
       {"Shown"}, "text left of the clip box is cut"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ConvertedParagraphs(c.name, c.content), c.expected) << c.why;
}

TEST(PDFParserText, LigatureGlyphsBecomeTheirLetters) {
  EXPECT_EQ(ConvertedParagraphs("ligatures", "BT /F2 10 Tf 72 700 Td (\\001rst wa\\002e) Tj ET"),
            std::vector<std::string>{"first waffle"});
}

}  // namespace
}  // namespace orv
