// The Unicode text the interpreter reports for every shown character,
// compared page by page with the text poppler's pdftotext extracts (white
// space removed: the two place spaces differently).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>

#include "CodePage1252.h"
#include "PDExportDevice.h"
#include "PDState.h"
#include "PageRunner.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Collects the character values of DrawChar.
class TextDumpDevice : public TovPDExportDevice {
 public:
  TextDumpDevice() { SingleChars = true; }
  void DrawChar(TovPDState&, uint16_t unicode, double, double, double, double, const std::string&) override {
    text += static_cast<char16_t>(unicode);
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

// PDFs of several producers and font kinds: LibreOffice (TrueType subsets
// with ToUnicode), Ghostscript from PostScript (standard Type 1 fonts), and
// cairo's rewrite of the LibreOffice sample (CID TrueType, Identity-H).
std::vector<fs::path> Samples(const fs::path& dir) {
  std::vector<fs::path> files = {orvtest::SourceDir() / "samples" / "sample.pdf"};
  // Corpus files whose text pdftotext reads in content order. Left out: the
  // Arabic samples (shaping and direction), Google Docs and PDF/A output
  // (ligature glyphs that pdftotext expands), the large GeoTopo scan, and
  // pdfTeX's symbolic Type 1 fonts, whose encoding lives only in the font
  // program (their ligature slots stay codes, not letters).
  for (const char* name : {"002-trivial-libre-office-writer.pdf", "libre-office-link.pdf", "minimal-document.pdf",
                           "pdfkit.pdf", "pdflatex-forms.pdf", "pdflatex-image.pdf", "reportlab-overlay.pdf",
                           "output_with_metadata_pymupdf.pdf", "annotated_pdf.pdf", "with-attachment.pdf"}) {
    files.push_back(orvtest::CorpusDir() / name);
  }
  fs::path ps = dir / "standard.ps";
  orvtest::WriteFile(ps,
                     "%!PS\n/Times-Roman findfont 14 scalefont setfont 72 700 moveto (Plain Times text, caf\\351.) show\n"
                     "/Helvetica-Bold findfont 12 scalefont setfont 72 680 moveto (Bold Helvetica line) show\n"
                     "/Courier findfont 10 scalefont setfont 72 660 moveto (Courier: 1234567890) show\nshowpage\n");
  if (orvtest::Run({"ps2pdf", ps.string(), (dir / "standard.pdf").string()}).exitCode == 0) {
    files.push_back(dir / "standard.pdf");
  }
  if (orvtest::Run({"pdftocairo", "-pdf", files[0].string(), (dir / "cairo.pdf").string()}).exitCode == 0) {
    files.push_back(dir / "cairo.pdf");
  }
  return files;
}

TEST(PageText, ShownCharactersMatchThePeerText) {
  if (!orvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  fs::path dir = orvtest::ScratchDir();
  for (const fs::path& file : Samples(dir)) {
    pctest::LoadedPdf pdf(orvtest::ReadFile(file), false);
    int pages = pdf.Document().GetPageCount();
    ASSERT_GT(pages, 0) << file.filename();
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
  void DrawChar(TovPDState& state, uint16_t unicode, double x, double y, double, double,
                const std::string&) override {
    const TovPDMatrix& t = state.TextMatrix;
    double ux = t.a * x + t.c * (y + state.Rise) + t.e, uy = t.b * x + t.d * (y + state.Rise) + t.f;
    const TovPDMatrix& m = state.CTM;
    chars.push_back({static_cast<char16_t>(unicode), m.a * ux + m.c * uy + m.e,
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

TEST(PageText, FirstGlyphOfEveryWordLiesWherePeerPutsTheWord) {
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
