// Small PDFs through the page loop, the content extractor and the formatter:
// text drawn at any scale of the page keeps its words and layout, and the
// fonts' codes reach the page as their characters.
#include "ovPDFContentExtractor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "PdfFixture.h"
#include "RecordingWriter.h"
#include "TestPaths.h"
#include "ovFormatter.h"
#include "ovPDFParser.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using orvtest::StreamObject;

// Converts a PDF file's bytes into a recording writer.
void ConvertPdf(orvtest::RecordingWriter& writer, const std::string& name, const std::string& pdf) {
  const fs::path file = orvtest::ScratchDir() / (name + ".pdf");
  std::ofstream(file, std::ios::binary) << pdf;
  TovFormatter formatter(writer);
  TovPDFParser parser(&formatter);
  parser.SetOptions(3);
  parser.OpenFile(file.string(), "");
  parser.Parse();
}

std::vector<std::string> Words(const std::vector<std::string>& paragraphs) {
  std::vector<std::string> words;
  for (const std::string& paragraph : paragraphs) {
    std::istringstream in(paragraph);
    words.insert(words.end(), std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
  }
  return words;
}

std::string Number(double value) {
  std::ostringstream out;
  out.precision(10);
  out << value;
  return out.str();
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program of the fonts embedded below (Debian's fonts-liberation).
// Without it a FontFile2 stream would be empty and the embedded font's case
// would pass as a font that is not embedded: the test fails instead.
std::string LiberationSansProgram() {
  const fs::path path = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
  std::string program = ReadFile(path);
  if (program.empty()) ADD_FAILURE() << path << " missing or empty: the embedded TrueType font needs it";
  return program;
}

// Liberation Sans with codes 1..8 naming H e l o space W r d, so that
// <0102030304050604070308> shows "Hello World".
constexpr const char* kHelloDifferences =
    "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [1 /H /e /l /o /space /W /r /d] >>"
    " /FirstChar 1 /LastChar 8 /Widths [722 556 222 556 278 944 333 556]";
constexpr const char* kHelloCodes = "<0102030304050604070308>";

// A composite font whose embedded CMap reads one byte a code, with a
// ToUnicode map for printable ASCII (objects 5 and 6).
const std::string kOneByteCidFont =
    "/Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding 5 0 R /ToUnicode 6 0 R /DescendantFonts [<< /Type "
    "/Font /Subtype /CIDFontType2 /BaseFont /Helvetica /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
    "/Supplement 0 >> /DW 500 >>]";

std::string OneByteCidObjects() {
  const std::string head = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                           "1 begincodespacerange <00> <FF> endcodespacerange\n";
  const std::string tail = "endcmap CMapName currentdict /CMap defineresource pop end end";
  return StreamObject(5, "/Type /CMap", head + "1 begincidrange <00> <FF> 0 endcidrange\n" + tail) +
         StreamObject(6, "", head + "1 beginbfrange <20> <7E> <0020> endbfrange\n" + tail);
}

// A Type 3 font whose codes are ASCII, each glyph a box named by the glyph list.
std::string Type3Font() {
  static const char* const kNames[] = {"space", "period", "slash", "zero", "one", "two", "three", "four", "five",
                                       "six",   "seven",  "eight", "nine"};
  std::string differences = " 32 /space 46 /period /slash /zero /one /two /three /four /five /six /seven /eight /nine";
  std::string procs;
  for (const char* name : kNames) procs += std::string(" /") + name + " 7 0 R";
  for (char letter : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) {
    differences += " " + std::to_string(static_cast<int>(letter)) + " /" + letter;
    procs += std::string(" /") + letter + " 7 0 R";
  }
  std::string widths;
  for (int code = 32; code <= 122; ++code) widths += " 50";
  return "/Type /Font /Subtype /Type3 /FontBBox [0 0 50 70] /FontMatrix [0.01 0 0 0.01 0 0] /CharProcs <<" + procs +
         " >> /Encoding << /Type /Encoding /Differences [" + differences + "] >> /FirstChar 32 /LastChar 122 /Widths [" +
         widths + "] /Resources << >>";
}

// A page of F1 to F5 (Helvetica, Times, embedded TrueType, one-byte
// composite, Type 3) whose content stands in objects 5 to 8.
std::string FontPage(const std::string& content) {
  const std::string fonts = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
                            " /F2 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"
                            " /F3 << /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+LiberationSans " +
                            std::string(kHelloDifferences) + " /FontDescriptor 8 0 R >>" + " /F4 << " +
                            kOneByteCidFont + " >> /F5 << " + Type3Font() + " >> >> >>";
  const std::string program = LiberationSansProgram();
  const std::string objects =
      OneByteCidObjects() + StreamObject(7, "", "50 0 0 0 40 60 d1 0 0 40 60 re f") +
      "8 0 obj << /Type /FontDescriptor /FontName /ABCDEF+LiberationSans /Flags 32 /FontBBox [-203 -303 1050 910]"
      " /ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 /FontFile2 9 0 R >> endobj\n" +
      StreamObject(9, "/Length1 " + std::to_string(program.size()), program);
  return orvtest::MakeSimplePdf(content, fonts, objects);
}

// One show of the scale fixtures: at (x, y) on the page, in points.
struct Show {
  double x;
  double y;
  const char* operands;  // what Tj or TJ shows
  const char* op;
  double charSpacing = 0;
};

// The shows drawn under the CTM (k 0 0 k 0 0), or (k 0 0 -k 0 792) when
// mirrored, with sizes and positions divided by k, so the page looks alike.
std::string ScaledContent(const std::string& font, double size, const std::vector<Show>& shows, double k,
                          bool mirrored) {
  std::string content = mirrored ? Number(k) + " 0 0 " + Number(-k) + " 0 792 cm" : Number(k) + " 0 0 " + Number(k) + " 0 0 cm";
  for (const Show& show : shows) {
    const double y = mirrored ? (792 - show.y) / k : show.y / k;
    content += " BT /" + font + " " + Number(size / k) + " Tf " + Number(show.charSpacing / k) + " Tc 1 0 0 " +
               (mirrored ? "-1 " : "1 ") + Number(show.x / k) + " " + Number(y) + " Tm " + show.operands + " " +
               show.op + " ET";
  }
  return content;
}

// The log with every number past the first word of a call cut out, and the numbers.
void SplitLog(const std::vector<std::string>& calls, std::string& text, std::vector<double>& numbers) {
  static const std::regex number(R"(-?\d+(\.\d+)?)");
  for (const std::string& call : calls) {
    std::smatch match;
    std::string rest = call;
    std::string shape;
    // Quoted text is kept whole: its digits are words.
    const size_t quote = rest.find('"');
    const std::string quoted = quote == std::string::npos ? "" : rest.substr(quote);
    rest = rest.substr(0, quote);
    while (std::regex_search(rest, match, number)) {
      shape += match.prefix().str() + "#";
      numbers.push_back(std::stod(match.str()));
      rest = match.suffix().str();
    }
    text += shape + rest + quoted + "\n";
  }
}

struct ScaleFont {
  const char* font;
  std::vector<Show> shows;
  std::vector<std::string> words;  // pdftotext's words of the page
};

TEST(ContentExtractorScale, TextDrawnAtAnyScaleKeepsItsWordsAndLayout) {
  const std::vector<std::string> prose = {"On",    "arrival", "to",    "the", "ward",     "the",    "patient", "was",
                                          "stable", "and",    "alert.", "She", "was",      "seen",   "by",      "the",
                                          "doctor", "at",     "noon.",  "Indented", "line", "of", "text.", "Pulse",
                                          "72/min", "Spaced", "out"};
  const std::vector<Show> proseShows = {
      {72, 700, "(On arrival to the ward the patient was stable and alert.)", "Tj"},
      {72, 685, "[(She)-250(was)-250(seen)-250(by)-250(the)-250(doctor)-250(at)-250(noon.)]", "TJ"},
      {108, 655, "(Indented line of text.)", "Tj"},
      {72, 625, "(Pulse)", "Tj"},
      {300, 625, "(72/min)", "Tj"},
      {72, 595, "(Spaced out)", "Tj", 1},
  };
  const std::vector<Show> helloShows = {{72, 700, kHelloCodes, "Tj"}, {108, 670, kHelloCodes, "Tj"},
                                        {72, 640, kHelloCodes, "Tj"}, {300, 640, kHelloCodes, "Tj"}};
  std::vector<std::string> helloWords;
  for (int i = 0; i < 4; ++i) helloWords.insert(helloWords.end(), {"Hello", "World"});
  const ScaleFont fonts[] = {{"F1", proseShows, prose},
                             {"F2", proseShows, prose},
                             {"F3", helloShows, helloWords},
                             {"F4", proseShows, prose},
                             {"F5", proseShows, prose}};
  struct Scale {
    double k;
    bool mirrored;
  };
  const Scale scales[] = {{0.01, false}, {0.05, false}, {0.1, false}, {0.24, false}, {0.25, false}, {0.5, false},
                          {2, false},    {4, false},    {20, false},  {0.24, true},  {1, true},     {0.05, true}};
  for (const ScaleFont& f : fonts) {
    orvtest::RecordingWriter plain;
    ConvertPdf(plain, std::string("scale-") + f.font, FontPage(ScaledContent(f.font, 12, f.shows, 1, false)));
    ASSERT_EQ(Words(plain.Paragraphs()), f.words) << f.font << "\n" << plain.Log();
    std::string plainText;
    std::vector<double> plainNumbers;
    SplitLog(plain.Calls(), plainText, plainNumbers);
    for (const Scale& s : scales) {
      const std::string name = std::string("scale-") + f.font + "-" + Number(s.k) + (s.mirrored ? "-mirrored" : "");
      orvtest::RecordingWriter scaled;
      ConvertPdf(scaled, name, FontPage(ScaledContent(f.font, 12, f.shows, s.k, s.mirrored)));
      EXPECT_EQ(Words(scaled.Paragraphs()), f.words) << name << "\n" << scaled.Log();
      // Paragraphs, fonts, indents and tab stops alike, each length within a point.
      std::string text;
      std::vector<double> numbers;
      SplitLog(scaled.Calls(), text, numbers);
      EXPECT_EQ(text, plainText) << name << "\n" << scaled.Log() << "\nunscaled:\n" << plain.Log();
      if (numbers.size() != plainNumbers.size()) continue;
      for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_NEAR(numbers[i], plainNumbers[i], 1.0) << name << " number " << i << "\n" << scaled.Log();
    }
  }
}

// The WriteText calls with the font size set before each; blank ones only
// stand for space above the text.
std::vector<std::string> SizedTexts(const orvtest::RecordingWriter& writer) {
  std::vector<std::string> texts;
  std::string size;
  for (const std::string& call : writer.Calls()) {
    if (call.rfind("SetFont ", 0) == 0) size = call.substr(call.rfind(' ') + 1);
    if (call.rfind("WriteText ", 0) == 0 && call != "WriteText \" \"") texts.push_back(size + " " + call.substr(10, call.find('"', 11) - 9));
  }
  return texts;
}

TEST(ContentExtractorFonts, TrueTypeCodesWithDifferencesGoThroughTheirGlyphNames) {
  // The same font embedded and not: both show "Hello World", as pdftotext reads them.
  const std::string fonts = "<< /Font << /F1 << /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+LiberationSans " +
                            std::string(kHelloDifferences) + " /FontDescriptor 5 0 R >>" +
                            " /F2 << /Type /Font /Subtype /TrueType /BaseFont /LiberationSans " + kHelloDifferences +
                            " >> >> >>";
  const std::string program = LiberationSansProgram();
  ASSERT_FALSE(program.empty());
  const std::string objects =
      "5 0 obj << /Type /FontDescriptor /FontName /ABCDEF+LiberationSans /Flags 32 /FontBBox [-203 -303 1050 910]"
      " /ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 /FontFile2 6 0 R >> endobj\n" +
      StreamObject(6, "/Length1 " + std::to_string(program.size()), program);
  orvtest::RecordingWriter writer;
  ConvertPdf(writer, "truetype-differences",
             orvtest::MakeSimplePdf("BT /F1 24 Tf 72 700 Td <0102030304050604070308> Tj ET "
                                    "BT /F2 24 Tf 72 640 Td <0102030304050604070308> Tj ET",
                                    fonts, objects));
  EXPECT_THAT(SizedTexts(writer), testing::ElementsAre("24 \"Hello World\"", "24 \"Hello World\"")) << writer.Log();
}

TEST(ContentExtractorFonts, HexStringsOfAOneByteCompositeFontAreCutByItsCodeSpace) {
  orvtest::RecordingWriter writer;
  ConvertPdf(writer, "cid-one-byte-hex",
             orvtest::MakeSimplePdf("BT /F1 24 Tf 72 700 Td (Literal string) Tj ET "
                                    "BT /F1 24 Tf 72 640 Td <48657820737472696E67> Tj ET",
                                    "<< /Font << /F1 << " + kOneByteCidFont + " >> >> >>", OneByteCidObjects()));
  EXPECT_THAT(SizedTexts(writer), testing::ElementsAre("24 \"Literal string\"", "24 \"Hex string\""))
      << writer.Log();
}

TEST(ContentExtractorScripts, TextAfterASubOrSuperscriptGoesBackToItsLine) {
  const std::string helvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  struct Case {
    const char* name;
    const char* content;
    std::vector<std::string> sizedTexts;
    const char* why;
  };
  const Case cases[] = {
      {"subscript",
       "BT /F1 10 Tf 1 0 0 1 72 700 Tm [(causes)-250(T)]TJ /F1 7 Tf 1 0 0 1 112.3 699 Tm (16)Tj /F1 10 Tf 1 0 0 1 "
       "120.6 700 Tm [(to)-250(fail)-250(a)-250(guard)-250(and)-250(take)-250(a)-250(side)-250(exit.)]TJ ET",
       {"10 \"causes T\"", "7 \"16 \"", "10 \"to fail a guard and take a side exit.\""},
       "the subscript one point low; pdftotext: causes T16 to fail a guard and take a side exit."},
      {"chemical",
       "BT /F1 10 Tf 72 700 Td (Water is H) Tj ET BT /F1 7 Tf 118.67 697.5 Td (2) Tj ET "
       "BT /F1 10 Tf 122.57 700 Td (O here.) Tj ET",
       {"10 \"Water is H\"", "7 \"2\"", "10 \"O here.\""}, "pdftotext: Water is H2O here."},
      {"superscript",
       "BT /F1 10 Tf 72 700 Td (Energy is mc) Tj ET BT /F1 7 Tf 129.79 703.5 Td (2) Tj ET "
       "BT /F1 10 Tf 136.46 700 Td (for a body.) Tj ET",
       {"10 \"Energy is mc\"", "7 \"2 \"", "10 \"for a body.\""}, "pdftotext: Energy is mc2 for a body."},
  };
  for (const Case& c : cases) {
    orvtest::RecordingWriter writer;
    ConvertPdf(writer, c.name, orvtest::MakeSimplePdf(c.content, helvetica));
    EXPECT_EQ(SizedTexts(writer), c.sizedTexts) << c.why << "\n" << writer.Log();
  }
}

// A picture's masks are charged to the page's picture budget and decoded at
// the picture's size, not their own: an 8 × 8 picture whose stencil claims
// 8192 × 8192 is handed over at 8 × 8, and a picture of 8192 × 8192, which
// fits the budget alone, no longer fits beside that stencil.
TEST(ContentExtractorPictures, MasksAreChargedToThePagesBudgetAndDecodedAtThePicturesSize) {
  const std::string bits(size_t{8192} / 8 * 8192, '\0');
  const std::string objects =
      StreamObject(5, "/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                      "/Mask 7 0 R",
                   std::string(8 * 8 * 3, '\x80')) +
      StreamObject(6, "/Type /XObject /Subtype /Image /Width 8192 /Height 8192 /BitsPerComponent 1 "
                      "/ColorSpace /DeviceGray /Filter /FlateDecode",
                   orvtest::Deflated(bits)) +
      StreamObject(7, "/Subtype /Image /Width 8192 /Height 8192 /ImageMask true /Filter /FlateDecode",
                   orvtest::Deflated(bits));
  const struct {
    const char* content;
    std::vector<std::string> sizes;
    const char* why;
  } cases[] = {
      {"q 100 0 0 100 72 500 cm /Im1 Do Q q 100 0 0 100 300 500 cm /Im2 Do Q", {"8x8"},
       "the stencil counts, the large picture after it is left out"},
      {"q 100 0 0 100 300 500 cm /Im2 Do Q", {"8192x8192"}, "the large picture alone fits"},
  };
  for (const auto& c : cases) {
    orvtest::RecordingWriter writer;
    ConvertPdf(writer, "masked",
               orvtest::MakeSimplePdf(c.content, "<< /XObject << /Im1 5 0 R /Im2 6 0 R >> >>", objects));
    std::vector<std::string> sizes;
    for (const std::string& call : writer.CallsStartingWith("StretchDrawImage "))
      sizes.push_back(call.substr(call.rfind(' ') + 1));
    EXPECT_EQ(sizes, c.sizes) << c.why;
  }
}

}  // namespace
}  // namespace orv
