// The text funnel's blocks for simple pages against pdftotext's text of the
// same pages: runs handed over by hand (glyph space of 1000 units an em, one
// run per string shown), and the pages rendered for text extraction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CJKTextPages.h"
#include "CodePage1252.h"
#include "OutputFixture.h"
#include "Subprocess.h"
#include "TestPaths.h"
#include "UsedCMapPages.h"

namespace {

// One string shown in 12-point Courier (600 units a character) at (x, y).
struct Shown {
  double x, y;
  std::string text;
};

constexpr double kSize = 12;
constexpr double kCourierWidth = 600;
constexpr double kCourierAscent = 629, kCourierDescent = -157;

std::string PageContent(const std::vector<Shown>& shown) {
  std::string content;
  for (const auto& s : shown) {
    content += "BT /F1 12 Tf " + std::to_string(s.x) + " " + std::to_string(s.y) + " Td (" + s.text + ") Tj ET\n";
  }
  return content;
}

std::string BlocksText(const std::vector<orv::pdx::TPDFTextFunnelBlock>& blocks) {
  std::string joined;
  for (const auto& block : blocks) joined += std::string(block.Text.begin(), block.Text.end()) + "\n";
  return joined;
}

std::string FunnelText(const std::vector<Shown>& shown) {
  orv::pdx::TPDFTextFunnel funnel;
  for (const auto& s : shown) {
    const orv::pdx::TPdxMatrix glyphToDevice = {kSize / 1000, 0, 0, kSize / 1000, s.x, s.y};
    const std::u16string text(s.text.begin(), s.text.end());
    const std::vector<double> advances(text.size(), kCourierWidth);
    funnel.AddRun(glyphToDevice, text, advances, kCourierAscent - kCourierDescent,
                  kCourierWidth * static_cast<double>(text.size()), kCourierDescent, 0, kSize, "Courier", "#000000");
  }
  return BlocksText(funnel.Blocks);
}

std::string CourierPage(const std::vector<Shown>& shown) {
  return orvtest::PagePdf("/MediaBox [0 0 400 300] /Resources << /Font << /F1 5 0 R >> >>", PageContent(shown),
                          "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>\nendobj\n");
}

std::string RenderedText(const std::vector<Shown>& shown) {
  orvtest::RenderedPage page(CourierPage(shown));
  const auto& blocks = orvtest::DrawnAsText(page).Blocks;
  EXPECT_EQ(page.renderer->ErrorText, "");
  return BlocksText(blocks);
}

std::string PdftotextOf(const std::vector<Shown>& shown, const std::filesystem::path& dir, const std::string& name) {
  const auto pdf = dir / (name + ".pdf");
  orvtest::WriteFile(pdf, CourierPage(shown));
  std::string text = orvtest::Run({"pdftotext", pdf.string(), "-"}).output;
  while (!text.empty() && (text.back() == '\f' || text.back() == '\n')) text.pop_back();
  // Blank lines between paragraphs are pdftotext's own layout.
  std::string lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) lines += text.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return lines;
}

struct PageCase {
  const char* name;
  std::vector<Shown> shown;
};

// Courier advances 7.2 points a character at 12 points.
const PageCase kCases[] = {
    {"one-line", {{72, 250, "Hello world"}}},
    {"word-gap", {{72, 250, "Hello"}, {72 + 6 * 7.2, 250, "world"}}},
    {"continued", {{72, 250, "Con"}, {72 + 3 * 7.2, 250, "tinued"}, {72 + 9 * 7.2, 250, " text"}}},
    {"lines", {{72, 250, "First line"}, {72, 230, "Second line"}, {72, 210, "Third"}}},
    {"lines-in-pieces",
     {{72, 250, "Alpha"}, {72 + 6 * 7.2, 250, "beta"}, {72, 236, "gamma"}, {72 + 5 * 7.2, 236, "delta"}}},
};

TEST(PdxTextFunnel, SimplePagesGiveTheTextPdftotextReads) {
  if (!orvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  const auto dir = orvtest::ScratchDir();
  for (const auto& c : kCases) {
    EXPECT_EQ(FunnelText(c.shown), PdftotextOf(c.shown, dir, c.name)) << c.name;
  }
}

TEST(PdxTextFunnel, PagesRenderedForTextGiveTheTextPdftotextReads) {
  if (!orvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  const auto dir = orvtest::ScratchDir();
  for (const auto& c : kCases) {
    EXPECT_EQ(RenderedText(c.shown), PdftotextOf(c.shown, dir, c.name)) << c.name;
  }
}

// The page's rendered text holds the line (UTF-8) wherever pdftotext's does.
void ExpectLineRead(const std::string& name, const std::string& pdf, const std::string& line) {
  const auto file = orvtest::ScratchDir() / (name + ".pdf");
  orvtest::WriteFile(file, pdf);
  EXPECT_NE(orvtest::Run({"pdftotext", file.string(), "-"}).output.find(line), std::string::npos)
      << name << ": pdftotext reads the line";
  orvtest::RenderedPage rendered(pdf);
  std::u16string text;
  for (const auto& block : orvtest::DrawnAsText(rendered).Blocks) text += block.Text;
  EXPECT_NE(orv::cp1252::ToUtf8(text).find(line), std::string::npos) << name;
}

// A composite font over an embedded CMap gives the text of the CIDs the
// CMaps it builds on give, as pdftotext reads it.
TEST(PdxTextFunnel, EmbeddedCMapsGiveTheTextOfTheCMapsTheyBuildOn) {
  if (!orvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  for (const auto& page : orvtest::UsedCMapPages())
    ExpectLineRead(page.name, page.pdf, std::string(orvtest::kUsedCMapLine));
}

// CJK text gives what every line of its CMaps gives, as pdftotext reads it.
TEST(PdxTextFunnel, CJKTextGivesEveryLineOfItsCMaps) {
  if (!orvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  for (const auto& page : orvtest::CJKTextPages()) ExpectLineRead(page.name, page.pdf, page.line);
}

}  // namespace
