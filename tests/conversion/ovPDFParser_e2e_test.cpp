// Small PDFs through the page loop, the content extractor and the formatter
// into a recording writer: the paragraphs a page's text becomes.
#include "ovPDFParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "PDModelException.h"
#include "InstalledFonts.h"
#include "PdfFixture.h"
#include "RecordingWriter.h"
#include "Streams.h"
#include "TestPaths.h"
#include "ovFormatter.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// F1 is Times; F2 is Times with codes 1 and 2 drawing the fi and ffl
// ligatures; F3 is F2 with the ToUnicode map a test puts in object 9.
constexpr const char* kTimes =
    "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"
    " /F2 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Differences [1 /fi /ffl] >> >>"
    " /F3 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Differences [1 /fi /ffl] >>"
    " /ToUnicode 9 0 R >> >>";

// Converts a one-page PDF showing the content in Times into the writer;
// moreResources go into the page's resource dictionary.
void Convert(orvtest::RecordingWriter& writer, const std::string& name, std::string_view content,
             std::string_view moreResources = "", std::string_view extraObjects = "") {
  fs::path file = orvtest::ScratchDir() / (name + ".pdf");
  const std::string resources = "<< " + std::string(kTimes) + " " + std::string(moreResources) + " >>";
  std::ofstream(file, std::ios::binary) << orvtest::MakeSimplePdf(content, resources, extraObjects);
  TovFormatter formatter(writer);
  TovPDFParser parser(&formatter);
  parser.SetOptions(3);
  parser.OpenFile(file.string(), "");
  parser.Parse();
}

// The paragraphs written for a one-page PDF showing the content in Times.
std::vector<std::string> ConvertedParagraphs(const std::string& name, std::string_view content) {
  orvtest::RecordingWriter writer;
  Convert(writer, name, content);
  return writer.Paragraphs();
}

using orvtest::StreamObject;

// Converts a PDF file's bytes into the writer.
void ConvertBytes(orvtest::RecordingWriter& writer, const std::string& name, const std::string& pdf) {
  fs::path file = orvtest::ScratchDir() / (name + ".pdf");
  std::ofstream(file, std::ios::binary) << pdf;
  TovFormatter formatter(writer);
  TovPDFParser parser(&formatter);
  parser.SetOptions(3);
  parser.OpenFile(file.string(), "");
  parser.Parse();
}

// The paragraphs written for a PDF file's bytes.
std::vector<std::string> ParagraphsOf(const std::string& name, const std::string& pdf) {
  orvtest::RecordingWriter writer;
  ConvertBytes(writer, name, pdf);
  // Blank paragraphs only stand for the space above the text.
  std::vector<std::string> paragraphs = writer.Paragraphs();
  std::erase_if(paragraphs, [](const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; });
  return paragraphs;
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

TEST(PDFParserText, TiltedAndRepeatedTextGiveNoScatteredLetters) {
  const TextCase cases[] = {
      {"tilted",
       "BT /F1 12 Tf 72 700 Td (Level) Tj ET "
       "BT /F1 12 Tf 0.9934 0.1131 -0.1132 0.9936 72 660 Tm (Tilted) Tj ET",
       {"Level"}, "a baseline turned six degrees is left out as rotated text is"},
      {"skewed", "BT /F1 12 Tf 72 700 Td (Level) Tj ET BT /F1 12 Tf 1.4 -0.7 0.7 0.7 72 660 Tm (Skewed) Tj ET",
       {"Level"}, "a skew that turns the baseline too"},
      {"oblique", "BT /F1 12 Tf 1 0 0.2 1 72 700 Tm (Oblique) Tj ET", {"Oblique"},
       "a slant of the glyphs alone keeps the baseline level"},
      {"fake-bold",
       "BT /F1 12 Tf 72 700 Td (Bold) Tj ET BT /F1 12 Tf 72.3 700 Td (Bold) Tj ET "
       "BT /F1 12 Tf 72.6 700.2 Td (Bold) Tj ET",
       {"Bold"}, "a word drawn three times over itself"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ConvertedParagraphs(c.name, c.content), c.expected) << c.why;
}

// A one-page PDF of a portrait box (landscape with landscape set) shown turned by rotate, in Times.
std::string TurnedPagePdf(int rotate, std::string_view content, bool landscape = false) {
  return orvtest::FillPdfTemplate(
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::string(landscape ? "792 612" : "612 792") +
      "] /Rotate " + std::to_string(rotate) +
      " /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >> >> >> /Contents 4 0 R"
      " >>\nendobj\n" + StreamObject(4, "", content) +
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

TEST(PDFParserText, TextLevelOnTheShownPageIsKeptWhateverTurnsIt) {
  struct Case {
    int rotate;
    const char* content;
    std::vector<std::string> expected;
    const char* why;
  };
  const Case cases[] = {
      {90, "BT /F1 12 Tf 0 1 -1 0 72 72 Tm (Landscape heading) Tj ET BT /F1 12 Tf 0 1 -1 0 100 72 Tm (and its line) Tj ET",
       {"Landscape heading and its line"}, "the text matrix turns the lines back"},
      {90, "q 0 1 -1 0 612 0 cm BT /F1 12 Tf 72 540 Td (Landscape heading) Tj 0 -28 Td (and its line) Tj ET Q",
       {"Landscape heading and its line"}, "a cm turns the content back"},
      {270, "BT /F1 12 Tf 0 -1 1 0 540 720 Tm (Landscape heading) Tj ET BT /F1 12 Tf 0 -1 1 0 512 720 Tm (and its line) Tj ET",
       {"Landscape heading and its line"}, "the other quarter turn"},
      {180, "BT /F1 12 Tf -1 0 0 -1 540 92 Tm (Landscape heading) Tj ET BT /F1 12 Tf -1 0 0 -1 540 120 Tm (and its line) Tj ET",
       {"Landscape heading and its line"}, "a half turn"},
      {90, "BT /F1 12 Tf 0 1 -1 0 72 72 Tm (Level) Tj ET BT /F1 12 Tf -0.5 0.866 -0.866 -0.5 400 300 Tm (Aslant) Tj ET",
       {"Level"}, "aslant text stays out"},
      {0, "BT /F1 12 Tf 72 700 Td (Level text of the page) Tj ET q 0 1 -1 0 400 300 cm BT /F1 12 Tf 0 0 Td (Turned) "
          "Tj ET Q",
       {"Level text of the page", "Turned"},
       "a cm alone turns a label up the page: a line of its own, not a letter a line"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParagraphsOf("turned-" + std::to_string(c.rotate), TurnedPagePdf(c.rotate, c.content)), c.expected)
        << c.why;
  }
}

// Text that only the page's quarter turn stands on end is the page's text:
// laid out on the page before the turn, its lines in order. So is text that
// the content alone stands on end on a landscape page, as a producer or
// qpdf --flatten-rotation writes in place of /Rotate. Where a page also
// holds text level in the other frame, the frame most of the text reads in
// is the page's, and the rest follows as lines of its own.
TEST(PDFParserText, TextOnlyThePagesTurnStandsOnEndReadsOnThePageBeforeTheTurn) {
  struct Case {
    int rotate;
    std::string content;
    std::vector<std::string> expected;
    const char* why;
    bool landscape = false;
  };
  const std::string lines = "BT /F1 12 Tf 72 700 Td (Harbour dues for winter) Tj "
                            "0 -16 Td (Vessels pay the reduced rate) Tj 0 -16 Td (and moor along the wall) Tj ET ";
  const std::vector<std::string> read = {"Harbour dues for winter Vessels pay the reduced rate",
                                         "and moor along the wall"};
  const std::string turnedBack = "BT /F1 12 Tf 0 1 -1 0 300 72 Tm (Landscape heading of the page) Tj ET ";
  const Case cases[] = {
      {90, lines, read, "a quarter turn"},
      {270, lines, read, "the other quarter turn"},
      {90, lines + "BT /F1 12 Tf -0.5 0.866 -0.866 -0.5 400 300 Tm (Aslant) Tj ET", read,
       "text the content turns aslant stays out"},
      {90, "BT /F1 12 Tf -1 0 0 -1 500 760 Tm (Upside down in the box) Tj ET " + lines,
       {read[0], read[1], "Upside down in the box"},
       "text upside down on the page before the turn reads on that page turned half round, at its foot"},
      {90, lines + turnedBack, {read[0], read[1], "Landscape heading of the page"},
       "most text upright in the box: the heading turned back to read level as shown is a line of its own"},
      {90, turnedBack + "BT /F1 12 Tf 300 40 Td (12) Tj ET", {"Landscape heading of the page", "12"},
       "most text turned back: the page number upright in the box is a line of its own"},
      {0, "q 0 -1 1 0 0 612 cm " + lines + "Q", read, "the content turns the page a quarter, as qpdf writes it", true},
      {0, "q 0 1 -1 0 792 0 cm " + lines + "Q", read, "the content turns it the other way", true},
      {0, "q 0 -1 1 0 0 612 cm " + lines + "Q BT /F1 12 Tf 700 40 Td (Page 7) Tj ET", {read[0], read[1], "Page 7"},
       "a page number added level as shown stays the page's text", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParagraphsOf("before-turn-" + std::to_string(c.rotate), TurnedPagePdf(c.rotate, c.content, c.landscape)),
              c.expected)
        << c.why;
  }
}

TEST(PDFParserText, AGlyphWithoutTextStillPartsTheWordsAroundIt) {
  // TrueType fonts without an encoding: their codes are their own
  // characters, so code 2, which the ToUnicode map leaves out, would be
  // U+0002. It draws the word space, 250 units wide in F4 and 200 in the
  // condensed F5; code 3 draws a mark of no width.
  auto font = [](const std::string& name, int spaceWidth) {
    std::string widths;
    for (int code = 2; code <= 'z'; ++code)
      widths += code == 2 ? std::to_string(spaceWidth) + " " : code == 3 ? "0 " : "500 ";
    return "/" + name + " << /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Serif /FirstChar 2 /LastChar 122"
           " /Widths [" + widths + "] /FontDescriptor << /Flags 4 >> /ToUnicode 9 0 R >>";
  };
  const std::string fonts = font("F4", 250) + " " + font("F5", 200);
  const std::string map = "1 beginbfrange <20> <7a> <0020> endbfrange";
  const TextCase cases[] = {
      {"space-then-kern", "BT /F4 10 Tf 72 700 Td [(Developing\002)20(measurement\002)20(scales)] TJ ET",
       {"Developing measurement scales"}, "the space glyph ends each string of a TJ, a small kern after it"},
      {"space-in-string", "BT /F4 10 Tf 72 700 Td (for\002the\002record) Tj ET", {"for the record"},
       "the space glyph inside one string"},
      {"narrow-space-in-string", "BT /F5 10 Tf 72 700 Td (for\002the\002record) Tj ET", {"for the record"},
       "a condensed font's narrow space glyph inside one string, too narrow to part words as a gap within a string"},
      {"zero-width", "BT /F4 10 Tf 72 700 Td (to\003gether) Tj ET", {"together"},
       "a glyph without text that does not move the pen parts nothing"},
  };
  for (const TextCase& c : cases) {
    const std::string pdf = orvtest::MakeSimplePdf(c.content, "<< /Font << " + fonts + " >> >>", StreamObject(9, "", map));
    EXPECT_EQ(ParagraphsOf(c.name, pdf), c.expected) << c.why;
  }
}

TEST(PDFParserText, CIDsOfAJapaneseFontWithoutToUnicodeBecomeTheirCharacters) {
  auto font = [](const std::string& encoding) {
    return "/F4 << /Type /Font /Subtype /Type0 /BaseFont /HeiseiKakuGo-W5 /Encoding /" + encoding +
           " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /HeiseiKakuGo-W5 /CIDSystemInfo"
           " << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> /DW 1000 /FontDescriptor << /Flags 4 >> >>] >>";
  };
  // マーケット: as Adobe-Japan1 CIDs under /Identity-H, and in Shift-JIS
  // under the predefined 90ms-RKSJ-H as a literal string of two-byte codes.
  const std::string market = "\xE3\x83\x9E\xE3\x83\xBC\xE3\x82\xB1\xE3\x83\x83\xE3\x83\x88";
  const struct {
    std::string encoding;
    std::string shown;
    const char* why;
  } cases[] = {
      {"Identity-H", "<03DA029403AD03BF03C4>", "the codes are the collection's CIDs"},
      {"90ms-RKSJ-H", "(\x83}\x81[\x83P\x83" "b\x83g)", "a predefined CMap from the installed set"},
      {"90ms-RKSJ-V", "(\x83}\x81[\x83P\x83" "b\x83g)",
       "a vertical CMap of the installed set: its -H map's codes under its vertical forms"},
  };
  for (const auto& c : cases) {
    const std::string pdf = orvtest::MakeSimplePdf("BT /F4 16 Tf 72 700 Td " + c.shown + " Tj ET",
                                                   "<< /Font << " + font(c.encoding) + " >> >>");
    EXPECT_EQ(ParagraphsOf("japanese-" + c.encoding, pdf), std::vector<std::string>{market}) << c.why;
  }
}

// A font whose name no installed family matches is written in the first
// installed family that writes Latin text: a Chinese face sorted before the
// Latin ones would show its text in CJK glyphs and widths.
TEST(PDFParserText, AnUnmatchedFontTakesTheFirstInstalledLatinFamily) {
  const auto& installed = InstalledFonts();
  const auto latin = std::find_if(installed.begin(), installed.end(), FamilyWritesLatin);
  ASSERT_NE(latin, installed.end()) << "no installed family writes Latin";
  for (const char* name : {"Calibri", "ABCDEF+Cambria-Bold"}) {
    orvtest::RecordingWriter writer;
    ConvertBytes(writer, std::string("unmatched-") + name,
                 orvtest::MakeSimplePdf("BT /F9 12 Tf 72 700 Td (Hello) Tj ET",
                                        "<< /Font << /F9 << /Type /Font /Subtype /TrueType /BaseFont /" +
                                            std::string(name) + " /Encoding /WinAnsiEncoding >> >> >>"));
    EXPECT_THAT(writer.CallsStartingWith("SetFont "), testing::Contains(testing::StartsWith("SetFont " + *latin + " ")))
        << name;
  }
}

TEST(PDFParserText, LigatureGlyphsBecomeTheirLetters) {
  EXPECT_EQ(ConvertedParagraphs("ligatures", "BT /F2 10 Tf 72 700 Td (\\001rst wa\\002e) Tj ET"),
            std::vector<std::string>{"first waffle"});
}

TEST(PDFParserText, ToUnicodeGivesAGlyphAllItsTextOrNone) {
  // Code 1 stands for "fi", code 2 for "ffle s" and x for no text at all.
  const std::string map = "3 beginbfchar <01> <00660069> <02> <00660066006c006500200073> <78> <> endbfchar";
  orvtest::RecordingWriter writer;
  Convert(writer, "tounicode", "BT /F3 10 Tf 72 700 Td (\\001rst wa\\002xx) Tj ET", "", StreamObject(9, "", map));
  EXPECT_EQ(writer.Paragraphs(), std::vector<std::string>{"first waffle s"}) << writer.Log();
}

TEST(PDFParserText, FormsType3FontsAndTopDownPagesGiveTheirLineExactlyOnce) {
  for (const orvtest::TextFixture& f : orvtest::FormAndType3Fixtures())
    EXPECT_EQ(ParagraphsOf(f.name, f.pdf), std::vector<std::string>{f.line}) << f.name << ": " << f.why;
}

TEST(PDFParserText, AFormClipsToItsBoxAndKeepsItsChangesInside) {
  const std::string resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>"
                                " /XObject << /Fm1 5 0 R >> >>";
  // The form moves the text origin and ends inside an unclosed q; the page's
  // text after it stands where the page put it, unclipped.
  const std::string form = StreamObject(5, "/Subtype /Form /BBox [0 0 300 50] /Matrix [1 0 0 1 72 700]",
                                        "q 1 0 0 1 0 200 cm BT /F1 20 Tf 5 10 Td (Clipped) Tj ET Q "
                                        "BT /F1 20 Tf 5 10 Td (Inside) Tj ET q 1 0 0 1 0 -600 cm");
  const std::string pdf =
      orvtest::MakeSimplePdf("/Fm1 Do BT /F1 20 Tf 72 400 Td (After the form) Tj ET", resources, form);
  EXPECT_EQ(ParagraphsOf("form-clip", pdf), (std::vector<std::string>{"Inside", "After the form"}));
}

TEST(PDFParserText, FormsDrawingFormsStopAtTheLimits) {
  // Each form draws the next one ten times: ten levels would run 10^10
  // forms; the page stops at its budget of form runs, soon.
  std::string forms;
  const std::string font = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
  for (int level = 0; level < 10; ++level) {
    const int number = 5 + level;
    const std::string next = "/Fm" + std::to_string(number + 1);
    std::string content = level == 0 ? "BT /F1 10 Tf 72 700 Td (Top form) Tj ET" : "0 0 1 1 re n";
    for (int i = 0; i < 10 && level < 9; ++i) content += " " + next + " Do";
    forms += StreamObject(number, "/Subtype /Form /BBox [0 0 600 800] /Resources << " + font + " /XObject << " + next +
                                      " " + std::to_string(number + 1) + " 0 R >> >>",
                          content);
  }
  const std::string pdf = orvtest::MakeSimplePdf("/Fm5 Do", "<< " + font + " /XObject << /Fm5 5 0 R >> >>", forms);
  EXPECT_EQ(ParagraphsOf("form-fan-out", pdf), std::vector<std::string>{"Top form"});
}

TEST(PDFParserImages, ADamagedJBIG2ImageIsSkippedAndTheTextAfterItKept) {
  const std::string image =
      "/Type /XObject /Subtype /Image /Width 8 /Height 2 /BitsPerComponent 1 /ColorSpace /DeviceGray";
  const std::string jbig2 = image + " /Filter /JBIG2Decode";
  // A page information segment claiming 2^31 x 2^31 pixels, then nothing.
  const std::string hugePage("\0\0\0\0\x30\0\x01\0\0\0\x13\x80\0\0\0\x80\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 30);
  const std::string garbage(100, '\xFF');
  struct Case {
    const char* name;
    std::string objects;
    size_t pictures;
    const char* why;
  };
  const Case cases[] = {
      {"plain-image", StreamObject(5, image, "\xF0\x0F"), 1, "an image without JBIG2 is drawn"},
      {"jbig2-garbage", StreamObject(5, jbig2, garbage), 0, "data without segments"},
      {"jbig2-empty", StreamObject(5, jbig2, ""), 0, "no data at all"},
      {"jbig2-huge-page", StreamObject(5, jbig2, hugePage), 0, "a page too large, without its regions"},
      {"jbig2-bad-globals",
       StreamObject(5, jbig2 + " /DecodeParms << /JBIG2Globals 6 0 R >>", garbage) + StreamObject(6, "", garbage), 0,
       "globals that hold no segments"},
  };
  for (const Case& c : cases) {
    orvtest::RecordingWriter writer;
    Convert(writer, c.name, "q 100 0 0 20 72 600 cm /Im Do Q BT /F1 10 Tf 72 700 Td (Drawn after the picture) Tj ET",
            "/XObject << /Im 5 0 R >>", c.objects);
    EXPECT_EQ(writer.CallsStartingWith("StretchDrawImage").size(), c.pictures) << c.why << "\n" << writer.Log();
    EXPECT_THAT(writer.Paragraphs(), testing::Contains("Drawn after the picture")) << c.why << "\n" << writer.Log();
  }
}

// A picture takes the box its unit square covers on the page, however the
// matrix turns or mirrors it; turned a quarter, its pixels turn with it.
TEST(PDFParserPictures, APictureTakesTheBoxOfItsUnitSquare) {
  const std::string image = StreamObject(
      5, "/Type /XObject /Subtype /Image /Width 8 /Height 2 /BitsPerComponent 1 /ColorSpace /DeviceGray", "\xF0\x0F");
  constexpr const char* kWide = "StretchDrawImage 0 65 100 85 8x2";
  const struct {
    const char* matrix;
    const char* expected;
    const char* why;
  } cases[] = {
      {"100 0 0 20 72 600", kWide, "upright"},
      {"100 0 0 -20 72 620", kWide, "flipped top to bottom"},
      {"-100 0 0 20 172 600", kWide, "mirrored left to right"},
      {"-100 0 0 -20 172 620", kWide, "turned half round"},
      {"0 100 -20 0 92 600", "StretchDrawImage 0 -15 20 85 2x8",
       "turned a quarter: the box and the picture stand tall"},
  };
  for (const auto& c : cases) {
    orvtest::RecordingWriter writer;
    Convert(writer, "picture-box", "q " + std::string(c.matrix) + " cm /Im Do Q", "/XObject << /Im 5 0 R >>", image);
    EXPECT_EQ(writer.CallsStartingWith("StretchDrawImage"), std::vector<std::string>{c.expected})
        << c.why << "\n" << writer.Log();
  }
}

TEST(PDFParserStreams, OpenStreamLoadsTheCallersStreamWithItsPasswordOnce) {
  struct Case {
    const char* name;
    std::string pdf;
    std::string password;
    const char* why;
  };
  const Case cases[] = {
      {"clear", orvtest::MakeSimplePdf("BT /F1 10 Tf 72 700 Td (From a stream) Tj ET", "<< " + std::string(kTimes) + " >>"),
       "", "a file without security, no password"},
      {"encrypted", orvtest::ReadFile(orvtest::CorpusDir() / "libreoffice-writer-password.pdf"), "openpassword",
       "RC4 with a user password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // What the same bytes give through OpenFile.
    orvtest::RecordingWriter fromFile;
    {
      fs::path file = orvtest::ScratchDir() / (std::string(c.name) + ".pdf");
      orvtest::WriteFile(file, c.pdf);
      TovFormatter formatter(fromFile);
      TovPDFParser parser(&formatter);
      parser.SetOptions(3);
      parser.OpenFile(file.string(), c.password);
      parser.Parse();
    }
    ASSERT_FALSE(fromFile.Paragraphs().empty());

    TMemoryStream stream(c.pdf);
    orvtest::RecordingWriter fromStream;
    {
      TovFormatter formatter(fromStream);
      TovPDFParser parser(&formatter);
      parser.SetOptions(3);
      bool asked = false;
      parser.SetOnNeedPassword([&asked](void*, std::string&) { asked = true; });
      if (!c.password.empty()) {
        EXPECT_THROW(parser.OpenStream(stream, "wrong"), PDModelException::ExPasswordRequired);
        EXPECT_FALSE(asked) << "a stream is opened once, without asking";
      }
      parser.OpenStream(stream, c.password);
      EXPECT_EQ(parser.GetPageCount(), 1);
      EXPECT_EQ(parser.GetPagesInRangeCount(), 1);
      parser.Parse();
      EXPECT_EQ(parser.GetConvertedPageCount(), 1);
    }
    EXPECT_EQ(fromStream.Paragraphs(), fromFile.Paragraphs());
    // The parser is gone; the stream is still the caller's.
    stream.SetPosition(0);
    char head[5] = {};
    EXPECT_EQ(stream.Read(head, 5), 5);
    EXPECT_EQ(std::string(head, 5), "%PDF-");
  }
}

}  // namespace
}  // namespace orv
