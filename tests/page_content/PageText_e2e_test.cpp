// The Unicode text the interpreter reports for every shown character,
// compared page by page with the text poppler's pdftotext extracts (white
// space removed: the two place spaces differently).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>
#include <sstream>

#include "CodePage1252.h"
#include "LibreOffice.h"
#include "PDExportDevice.h"
#include "PDState.h"
#include "PageRunner.h"
#include "RunCache.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Collects the character values of DrawChar.
class TextDumpDevice : public TovPDExportDevice {
 public:
  TextDumpDevice() { SingleChars = true; }
  void DrawChar(TovPDState&, std::u16string_view unicode, double, double, double, double,
                const std::string&) override {
    text += unicode;
  }
  std::u16string text;
};

std::string WithoutWhiteSpace(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) || c == '\f'; }),
             text.end());
  return text;
}

std::string OurPageText(pctest::LoadedPdf& pdf, int page) {
  TextDumpDevice device;
  pdf.Render(device, page);
  return WithoutWhiteSpace(cp1252::ToUtf8(device.text));
}

std::string PeerPageText(const fs::path& pdf, int page) {
  auto result = orvtest::Run({"pdftotext", "-raw", "-nopgbrk", "-f", std::to_string(page), "-l",
                              std::to_string(page), pdf.string(), "-"});
  return WithoutWhiteSpace(result.output);
}

// Corpus files whose text pdftotext reads in content order. Left out: the
// Arabic samples (shaping and direction), Google Docs and PDF/A output
// (ligature glyphs that pdftotext expands), the large GeoTopo scan, and
// pdfTeX's symbolic Type 1 fonts, whose encoding lives only in the font
// program (their ligature slots stay codes, not letters: multicolumn.pdf).
// Also left out: the password-protected files, imagemagick-images.pdf (its
// text lies outside the 3.84 pt page, which pdftotext drops) and
// unreadablemetadata.pdf (a broken xref that pdftotext rebuilds), and the
// files with no text at all.
const char* const kCorpusSamples[] = {
    "002-trivial-libre-office-writer.pdf", "libre-office-link.pdf", "minimal-document.pdf", "pdfkit.pdf",
    "pdflatex-forms.pdf", "pdflatex-image.pdf", "pdflatex-4-pages.pdf", "pdflatex-outline.pdf",
    "mistitled_outlines_example.pdf", "reportlab-overlay.pdf", "output_with_metadata_pymupdf.pdf",
    "annotated_pdf.pdf", "with-attachment.pdf"};

// A font kind as pdffonts names it in its type and encoding columns; an
// empty encoding accepts any.
struct TFontKind {
  std::string type, encoding;
};

// A PDF made in the test and the font kinds it exists to carry.
struct TMadePdf {
  std::string name;
  std::vector<TFontKind> kinds;
};

// ps2pdf of fonts/standard.ps, LibreOffice of fonts/non-latin.fodt, and
// cairo's rewrite of each; cairo keeps WinAnsi letters in simple fonts and
// moves the rest into CID fonts. The rewrite of the LibreOffice sample keeps
// only simple TrueType fonts.
const std::vector<TMadePdf> kMadePdfs = {
    {"standard.pdf", {{"Type 1", ""}, {"Type 1C", ""}}},
    {"standard-cairo.pdf", {{"Type 1C", "WinAnsi"}, {"CID Type 0C", "Identity-H"}}},
    {"non-latin.pdf", {{"TrueType", ""}}},
    {"non-latin-cairo.pdf", {{"TrueType", "WinAnsi"}, {"CID TrueType", "Identity-H"}}},
    {"sample-cairo.pdf", {{"TrueType", "WinAnsi"}}},
};

fs::path FontSource(const std::string& name) {
  return orvtest::SourceDir() / "tests" / "page_content" / "fonts" / name;
}

void RewriteWithCairo(const fs::path& pdf, const fs::path& out) {
  orvtest::Run({"pdftocairo", "-pdf", pdf.string(), out.string()});
}

// The type and encoding columns of pdffonts, where its header puts them
// (the fixtures' font names fit their column).
std::vector<TFontKind> ListedFontKinds(const fs::path& pdf) {
  std::istringstream lines(orvtest::Run({"pdffonts", pdf.string()}).output);
  std::string header, line;
  std::getline(lines, header);
  std::getline(lines, line);  // the dashes
  const size_t type = header.find("type"), encoding = header.find("encoding"), embedded = header.find("emb");
  auto cell = [&line](size_t from, size_t to) {
    std::string text = line.substr(from, to - from);
    return text.erase(text.find_last_not_of(' ') + 1);
  };
  std::vector<TFontKind> kinds;
  while (std::getline(lines, line))
    if (line.size() > embedded) kinds.push_back({cell(type, encoding), cell(encoding, embedded)});
  return kinds;
}

// Makes the fixture PDFs once for the ctest run (RunCache.h). Without one of
// the makers none is made: the font-kind test skips and the text comparison
// keeps to the sample and the corpus.
class PageText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveMakers()) return;
    office_ = orvtest::ConvertWithOffice(orvtest::OfficeDocumentSources(), "pdf");
    const fs::path nonLatin = orvtest::ConvertWithOffice({FontSource("non-latin.fodt")}, "pdf").front();
    const fs::path sample = orvtest::SourceDir() / "samples" / "sample.pdf";
    const fs::path standard = FontSource("standard.ps");
    const std::string key = orvtest::ContentKey("PageText fixtures", {standard, nonLatin, sample});
    folder_ = orvtest::SharedFolder(key, [&](const fs::path& folder) {
      orvtest::Run({"ps2pdf", standard.string(), (folder / "standard.pdf").string()});
      std::error_code missing;  // MadePdfsCarryTheFontKindsTheyAreFor reports it
      fs::copy_file(nonLatin, folder / "non-latin.pdf", missing);
      RewriteWithCairo(folder / "standard.pdf", folder / "standard-cairo.pdf");
      RewriteWithCairo(folder / "non-latin.pdf", folder / "non-latin-cairo.pdf");
      RewriteWithCairo(sample, folder / "sample-cairo.pdf");
    });
  }

  static bool HaveMakers() {
    return std::all_of(std::begin(kMakers), std::end(kMakers),
                       [](const char* tool) { return orvtest::HaveTool(tool); });
  }

  // Every PDF whose text is compared: the sample, the corpus, and the made ones.
  static std::vector<fs::path> Samples() {
    std::vector<fs::path> files = {orvtest::SourceDir() / "samples" / "sample.pdf"};
    for (const char* name : kCorpusSamples) files.push_back(orvtest::CorpusDir() / name);
    if (!HaveMakers()) return files;
    for (const TMadePdf& made : kMadePdfs) files.push_back(folder_ / made.name);
    for (const fs::path& pdf : office_)
      if (std::find(files.begin(), files.end(), pdf) == files.end()) files.push_back(pdf);
    return files;
  }

  static constexpr const char* kMakers[] = {"pdffonts", "ps2pdf", "pdftocairo", "soffice"};
  static inline fs::path folder_;
  static inline std::vector<fs::path> office_;
};

// Asserted so that a changed tool cannot quietly drop a font kind from the
// text comparison below.
TEST_F(PageText, MadePdfsCarryTheFontKindsTheyAreFor) {
  if (!HaveMakers()) GTEST_SKIP() << "needs pdffonts, ps2pdf, pdftocairo and soffice";
  for (const TMadePdf& made : kMadePdfs) {
    const fs::path pdf = folder_ / made.name;
    ASSERT_TRUE(fs::exists(pdf)) << made.name << " was not made";
    const std::vector<TFontKind> listed = ListedFontKinds(pdf);
    for (const TFontKind& kind : made.kinds) {
      bool found = std::any_of(listed.begin(), listed.end(), [&](const TFontKind& font) {
        return font.type == kind.type && (kind.encoding.empty() || font.encoding == kind.encoding);
      });
      EXPECT_TRUE(found) << made.name << " has no " << kind.type << " " << kind.encoding << " font";
    }
  }
  for (const fs::path& pdf : office_) EXPECT_TRUE(fs::exists(pdf)) << "LibreOffice made no " << pdf.filename();
}

TEST_F(PageText, ShownCharactersMatchThePeerText) {
  if (!orvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  for (const fs::path& file : Samples()) {
    pctest::LoadedPdf pdf(orvtest::ReadFile(file), false);
    int pages = pdf.Document().GetPageCount();
    EXPECT_GT(pages, 0) << file.filename();
    for (int page = 1; page <= pages; ++page) {
      EXPECT_EQ(OurPageText(pdf, page), PeerPageText(file, page)) << file.filename() << " page " << page;
    }
  }
}

// The first character of every word, its origin in points from the page's
// top-left corner.
struct TPlacedChar {
  char16_t ch;
  double x, top;
};

class OriginDevice : public TovPDExportDevice {
 public:
  OriginDevice() { SingleChars = true; }
  void DrawChar(TovPDState& state, std::u16string_view unicode, double x, double y, double, double,
                const std::string&) override {
    if (unicode.empty()) return;
    const TovPDMatrix& t = state.TextMatrix;
    double ux = t.a * x + t.c * (y + state.Rise) + t.e, uy = t.b * x + t.d * (y + state.Rise) + t.f;
    const TovPDMatrix& m = state.CTM;
    chars.push_back({unicode.front(), m.a * ux + m.c * uy + m.e,
                     state.PageHeight - (m.b * ux + m.d * uy + m.f)});
  }
  std::vector<TPlacedChar> chars;
};

struct TWordBox {
  double xMin, yMin, yMax;
  std::string text;
};

std::vector<TWordBox> PeerWords(const fs::path& pdf, int page) {
  auto result = orvtest::Run({"pdftotext", "-bbox", "-f", std::to_string(page), "-l", std::to_string(page),
                              pdf.string(), "-"});
  static const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<TWordBox> words;
  for (auto it = std::sregex_iterator(result.output.begin(), result.output.end(), word); it != std::sregex_iterator();
       ++it) {
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), (*it)[4]});
  }
  return words;
}

TEST_F(PageText, FirstGlyphOfEveryWordLiesWherePeerPutsTheWord) {
  if (!orvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  for (const char* name : {"minimal-document.pdf", "pdflatex-image.pdf", "002-trivial-libre-office-writer.pdf"}) {
    fs::path file = orvtest::CorpusDir() / name;
    pctest::LoadedPdf pdf(orvtest::ReadFile(file), false);
    OriginDevice device;
    pdf.Render(device, 1);
    for (const TWordBox& word : PeerWords(file, 1)) {
      if (word.text.empty() || static_cast<unsigned char>(word.text[0]) >= 0x80) continue;
      bool found = std::any_of(device.chars.begin(), device.chars.end(), [&](const TPlacedChar& c) {
        return c.ch == static_cast<char16_t>(word.text[0]) && std::abs(c.x - word.xMin) <= 0.5 &&
               c.top >= word.yMin - 0.5 && c.top <= word.yMax + 0.5;
      });
      EXPECT_TRUE(found) << name << ": word \"" << word.text << "\" at x " << word.xMin;
    }
  }
}

}  // namespace
}  // namespace orv
