/*
 * Page 1 of a PDF is drawn by two outside renderers (mutool and pdftoppm) and by the render_pages
 * program. Each result is read back as an RgbImage and judged with ComparePixels and
 * MatchesReference. Output files go next to the PDF, named after its stem, the tool and the
 * resolution. PeersDisagree succeeds only when both peers drew pages of one size that differ.
 * ExpectMatchesPeer checks our picture against one peer and returns the peer's picture.
 */
#include "PeerRendering.h"

#include <gtest/gtest.h>

#include <iostream>

#include <chrono>
#include <cstdint>
#include <span>

#include "Bitmap.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orvtest {

using namespace std::chrono_literals;

RgbImage PeerPicture(const std::string& tool, const std::filesystem::path& pdf, int dpi) {
  // For doc.pdf at 150 dpi the stem is doc-mutool150. pdftoppm with -singlefile adds ".ppm"
  // itself, while mutool is given the full name, so both are read from stem + ".ppm".
  const auto out = pdf.parent_path() / (pdf.stem().string() + "-" + tool + std::to_string(dpi));
  if (tool == "pdftoppm") {
    Run({"pdftoppm", "-cropbox", "-r", std::to_string(dpi), "-singlefile", "-l", "1", pdf.string(), out.string()});
  } else {
    Run({"mutool", "draw", "-q", "-r", std::to_string(dpi), "-o", out.string() + ".ppm", pdf.string(), "1"});
  }
  return ReadPpm(out.string() + ".ppm");
}

testing::AssertionResult PeersDisagree(const std::filesystem::path& pdf, int dpi) {
  const RgbImage mutool = PeerPicture("mutool", pdf, dpi), pdftoppm = PeerPicture("pdftoppm", pdf, dpi);
  // Width 0 is how ReadPpm reports a missing or unreadable picture.
  if (mutool.width == 0 || pdftoppm.width == 0)
    return testing::AssertionFailure() << (mutool.width == 0 ? "mutool" : "pdftoppm") << " drew nothing";
  const PixelDifference difference = ComparePixels(mutool, pdftoppm);
  if (!difference.sizesMatch)
    return testing::AssertionFailure() << "the peers' pages differ in size: " << mutool.width << "x" << mutool.height
                                       << " and " << pdftoppm.width << "x" << pdftoppm.height;
  // Agreeing peers are a failure here, because the assertion claims they disagree.
  if (MatchesReference(difference)) return testing::AssertionFailure() << "the peers agree";
  return testing::AssertionSuccess() << "MAE " << difference.meanAbsoluteError;
}

RgbImage FacadePicture(const std::filesystem::path& pdf, int dpi) {
  const auto out = pdf.parent_path() / (pdf.stem().string() + "-ours" + std::to_string(dpi));
  const auto program = BinaryDir() / "bench" / "render_pages";
  const RunResult run = Run({program.string(), "-r", std::to_string(dpi), "-l", "1", pdf.string(), out.string()}, true, {}, 120s);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Any "page 1: " in the program's output counts as a rendering error.
  EXPECT_EQ(run.output.find("page 1: "), std::string::npos) << "a rendering error: " << run.output;
  // Here out is a directory that holds one BMP per page.
  const std::string bmp = ReadFile(out / "page-1.bmp");
  orv::TBitmap picture;
  picture.LoadFromBytes(std::span(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()));
  return FromBitmap(picture);
}

RgbImage ExpectMatchesPeer(const RgbImage& ours, const std::string& tool, const std::filesystem::path& pdf, int dpi,
                           const std::string& label) {
  RgbImage reference = PeerPicture(tool, pdf, dpi);
  if (reference.width == 0) {
    ADD_FAILURE() << tool << " drew nothing";
    // An empty picture goes back to the caller, whose test has already failed.
    return reference;
  }
  const PixelDifference difference = ComparePixels(ours, reference);
  // Printed before the expectation, so the figures appear on passing runs too.
  std::cout << label << " vs " << tool << ": MAE " << difference.meanAbsoluteError << ", far with tolerance "
            << difference.farShareShifted * 100 << "%\n";
  EXPECT_TRUE(MatchesReference(difference)) << tool;
  return reference;
}

}  // namespace orvtest
