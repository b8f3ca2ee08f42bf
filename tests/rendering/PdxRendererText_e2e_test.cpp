// Text pages made by real producers, rendered by the renderer against the
// pixels of two peer renderers.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "PageFixture.h"
#include "PixelCompare.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// A text-dense page in several faces, sizes and styles (RTF: LibreOffice
// lays it out as a word processor page).
std::string PageRtf() {
  const std::string sentence =
      "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs: "
      "0123456789, (Sphinx of black quartz) judge my vow! ";
  const char* fonts[] = {"Liberation Serif", "Liberation Sans", "DejaVu Sans", "Liberation Mono", "DejaVu Serif"};
  const char* styles[] = {"\\fs22", "\\b\\fs20", "\\i\\fs18", "\\fs16", "\\fs32"};
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl";
  for (int i = 0; i < 5; ++i) rtf += "{\\f" + std::to_string(i) + " " + fonts[i] + ";}";
  rtf += "}";
  for (int paragraph = 0; paragraph < 10; ++paragraph) {
    rtf += "{\\f" + std::to_string(paragraph % 5) + styles[paragraph % 5] + " ";
    for (int i = 0; i < 3; ++i) rtf += sentence;
    rtf += "}\\par\n";
  }
  return rtf + "}";
}

// The LibreOffice page, then the same page written again by ghostscript
// (prepress: fonts embedded) and by cairo.
std::vector<fs::path> MakePdfs(const fs::path& dir) {
  const fs::path rtf = dir / "text.rtf";
  orvtest::WriteFile(rtf, PageRtf());
  orvtest::Run({"soffice", "-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
                "--convert-to", "pdf", "--outdir", dir.string(), rtf.string()});
  const fs::path office = dir / "text.pdf";
  const fs::path gs = dir / "text-gs.pdf";
  const fs::path cairo = dir / "text-cairo.pdf";
  orvtest::Run({"gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=pdfwrite", "-dPDFSETTINGS=/prepress",
                "-dEmbedAllFonts=true", "-dFirstPage=1", "-dLastPage=1", "-o", gs.string(), office.string()});
  orvtest::Run({"pdftocairo", "-pdf", "-f", "1", "-l", "1", office.string(), cairo.string()});
  return {office, gs, cairo};
}

orvtest::RgbImage Peer(const std::string& tool, const fs::path& pdf, int dpi) {
  const auto out = pdf.parent_path() / (pdf.stem().string() + "-" + tool + std::to_string(dpi));
  if (tool == "pdftoppm") {
    orvtest::Run({"pdftoppm", "-cropbox", "-r", std::to_string(dpi), "-f", "1", "-singlefile", pdf.string(),
                  out.string()});
  } else {
    orvtest::Run({"mutool", "draw", "-q", "-r", std::to_string(dpi), "-o", out.string() + ".ppm", pdf.string(), "1"});
  }
  return orvtest::ReadPpm(out.string() + ".ppm");
}

orvtest::RgbImage Ours(const fs::path& pdf, int dpi) {
  orvtest::RenderedPage page(orvtest::ReadFile(pdf));
  page.Draw(dpi);
  EXPECT_EQ(page.renderer->ErrorText, "") << pdf;
  return orvtest::FromBitmap(page.renderer->WorkBitmap());
}

// pdftoppm hints small glyphs to whole-pixel stems, which neither the
// renderer nor mutool does: at 72 dpi the two peers differ from each other
// by a mean error above 8. There the renderer is held to the far-pixel
// share and to a mean error no larger than the peers' own disagreement.
bool WithinPeerAgreement(const orvtest::PixelDifference& ours, const orvtest::PixelDifference& peers) {
  return ours.sizesMatch && ours.farShareShifted <= 0.005 && ours.meanAbsoluteError <= peers.meanAbsoluteError;
}

TEST(TextPagesMatchPeers, ProducersPagesAtTwoResolutions) {
  for (const char* tool : {"pdftoppm", "mutool", "soffice", "gs", "pdftocairo"}) {
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  const auto dir = orvtest::ScratchDir();
  for (const fs::path& pdf : MakePdfs(dir)) {
    ASSERT_TRUE(fs::exists(pdf)) << pdf << " was not made";
    for (int dpi : {72, 150}) {
      const auto ours = Ours(pdf, dpi);
      const auto mutool = Peer("mutool", pdf, dpi);
      const auto pdftoppm = Peer("pdftoppm", pdf, dpi);
      ASSERT_GT(mutool.width, 0) << pdf;
      ASSERT_GT(pdftoppm.width, 0) << pdf;
      const auto peers = orvtest::ComparePixels(mutool, pdftoppm);
      for (const auto& [tool, reference] : {std::pair{"mutool", &mutool}, {"pdftoppm", &pdftoppm}}) {
        const auto difference = orvtest::ComparePixels(ours, *reference);
        std::cout << pdf.filename() << " " << dpi << " dpi vs " << tool << ": MAE " << difference.meanAbsoluteError
                  << ", far with tolerance " << difference.farShareShifted * 100 << "% (peers: MAE "
                  << peers.meanAbsoluteError << ")\n";
        const bool hinted = std::string_view(tool) == "pdftoppm" && !orvtest::MatchesReference(peers);
        EXPECT_TRUE(hinted ? WithinPeerAgreement(difference, peers) : orvtest::MatchesReference(difference))
            << pdf.filename() << " at " << dpi << " dpi against " << tool << ": MAE " << difference.meanAbsoluteError
            << ", far with tolerance " << difference.farShareShifted * 100 << "%";
        // The page holds enough text that a blank picture fails.
        orv::TBitmap blank(reference->width, reference->height);
        blank.FillRect(0, 0, reference->width, reference->height, 0xFFFFFF);
        EXPECT_FALSE(orvtest::MatchesReference(orvtest::ComparePixels(orvtest::FromBitmap(blank), *reference)));
      }
    }
  }
}

// First pages of the sample files, with embedded Type 1 programs (pdflatex),
// composite TrueType fonts (pdfkit, an Identity-H Arabic page) and a
// standard font through an installed face. (The Google document with its
// Type 3 font also holds an image, which this renderer does not draw yet.)
TEST(TextPagesMatchPeers, SampleFilesFirstPages) {
  for (const char* tool : {"pdftoppm", "mutool"}) {
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  const auto dir = orvtest::ScratchDir();
  for (const char* name : {"pdflatex-4-pages.pdf", "multicolumn.pdf", "pdfkit.pdf",
                           "habibi.pdf", "reportlab-overlay.pdf", "002-trivial-libre-office-writer.pdf"}) {
    const fs::path pdf = dir / name;
    fs::copy_file(orvtest::CorpusDir() / name, pdf);
    for (int dpi : {72, 150}) {
      const auto ours = Ours(pdf, dpi);
      for (const char* tool : {"mutool", "pdftoppm"}) {
        const auto difference = orvtest::ComparePixels(ours, Peer(tool, pdf, dpi));
        std::cout << name << " " << dpi << " dpi vs " << tool << ": MAE " << difference.meanAbsoluteError
                  << ", far with tolerance " << difference.farShareShifted * 100 << "%\n";
        EXPECT_TRUE(orvtest::MatchesReference(difference))
            << name << " at " << dpi << " dpi against " << tool << ": MAE " << difference.meanAbsoluteError
            << ", far with tolerance " << difference.farShareShifted * 100 << "%";
      }
    }
  }
}

}  // namespace
