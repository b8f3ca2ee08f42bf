// The Unicode text the interpreter reports for every shown character,
// compared page by page with the text poppler's pdftotext extracts (white
// space removed: the two place spaces differently).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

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

}  // namespace
}  // namespace orv
