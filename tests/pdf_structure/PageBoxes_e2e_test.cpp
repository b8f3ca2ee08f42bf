// Page counts, boxes and rotations of real files and of qpdf's rewrites of
// them, against poppler's pdfinfo.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <sstream>

#include "DocumentFixture.h"
#include "PDDocument.h"
#include "ovTypes.h"
#include "PDPage.h"
#include "PDRect.h"
#include "Subprocess.h"
#include "TestPaths.h"

using namespace orv;
namespace fs = std::filesystem;

namespace {

using TBox = std::array<double, 4>;

struct TPageInfo {
  TBox media{};
  TBox crop{};
  int rotation = 0;
};

struct TFileInfo {
  int pages = -1;
  std::vector<TPageInfo> boxes;
};

// The password of the sample that needs one; empty for the others.
std::string PasswordFor(const fs::path& file) {
  return file.filename() == "libreoffice-writer-password.pdf" ? "openpassword" : "";
}

// One pdfinfo run a file: it stops the page range at the last page.
TFileInfo PeerInfo(const fs::path& file, const std::string& password) {
  TFileInfo info;
  orvtest::RunResult run = orvtest::Run({"pdfinfo", "-upw", password, "-box", "-f", "1", "-l",
                                         std::to_string(std::numeric_limits<int>::max()), file.string()});
  if (run.exitCode != 0) return info;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Pages:", 0) == 0) info.pages = std::stoi(line.substr(6));
  }
  info.boxes.resize(static_cast<size_t>(std::max(info.pages, 0)));
  std::istringstream boxLines(run.output);
  for (std::string line; std::getline(boxLines, line);) {
    int page = 0;
    char kind[16] = {};
    TBox box{};
    int rotation = 0;
    if (std::sscanf(line.c_str(), "Page %d %15[A-Za-z]: %lf %lf %lf %lf", &page, kind, &box[0], &box[1], &box[2],
                    &box[3]) == 6 &&
        page >= 1 && page <= info.pages) {
      if (std::string(kind) == "MediaBox") info.boxes[static_cast<size_t>(page - 1)].media = box;
      if (std::string(kind) == "CropBox") info.boxes[static_cast<size_t>(page - 1)].crop = box;
    } else if (std::sscanf(line.c_str(), "Page %d rot: %d", &page, &rotation) == 2 && page >= 1 &&
               page <= info.pages) {
      info.boxes[static_cast<size_t>(page - 1)].rotation = rotation;
    }
  }
  return info;
}

// As poppler shows a box: corners ordered.
TBox Normalised(const TovPDRect& rect) {
  return {std::min(rect.GetLeft(), rect.GetRight()), std::min(rect.GetBottom(), rect.GetTop()),
          std::max(rect.GetLeft(), rect.GetRight()), std::max(rect.GetBottom(), rect.GetTop())};
}

void ExpectBox(const TBox& ours, const TBox& peer, const std::string& where) {
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(ours[i], peer[i], 0.01) << where << " corner " << i;
}

// The pages qpdf finds through the page tree.
int QpdfPageCount(const fs::path& file, const std::string& password) {
  orvtest::RunResult run = orvtest::Run({"qpdf", "--password=" + password, "--show-npages", file.string()});
  return run.output.empty() ? -1 : std::stoi(run.output);
}

void CompareWithPeer(const fs::path& file, const std::string& password) {
  const TFileInfo peer = PeerInfo(file, password);
  // A file whose page tree is lost: pdfinfo counts the pages its
  // linearization dictionary announces (or fails), qpdf and we the pages the
  // tree holds; a catalog without a page tree may be refused.
  const int treePages = orvtest::HaveTool("qpdf") ? QpdfPageCount(file, password) : peer.pages;
  auto document = std::make_unique<TovPDDocument>();
  document->SetSecurity({}, password);
  try {
    document->LoadFromFile(file.string());
  } catch (const EPDFProcessor& e) {
    EXPECT_EQ(treePages, 0) << file << ": " << e.what();
    return;
  }
  if (treePages != peer.pages) {
    EXPECT_EQ(document->GetPageCount(), treePages) << file << " (peers disagree; following qpdf)";
    return;
  }
  ASSERT_EQ(document->GetPageCount(), peer.pages) << file;
  for (int32_t i = 1; i <= peer.pages; ++i) {
    const std::string where = file.filename().string() + " page " + std::to_string(i);
    TovPDPage& page = *document->GetPage(i);
    const TPageInfo& expected = peer.boxes[static_cast<size_t>(i - 1)];
    ASSERT_NE(page.GetMediaBox(), nullptr) << where;
    ExpectBox(Normalised(*page.GetMediaBox()), expected.media, where + " media box");
    const TovPDRect* crop = page.GetCropBox() ? page.GetCropBox() : page.GetMediaBox();
    ExpectBox(Normalised(*crop), expected.crop, where + " crop box");
    EXPECT_EQ(((page.GetRotate() % 360) + 360) % 360, expected.rotation) << where;
  }
}

}  // namespace

TEST(PageBoxes, SamplesMatchPdfinfo) {
  if (!orvtest::HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo not installed";
  const auto files = orvtest::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no sample files";
  for (const fs::path& file : files) CompareWithPeer(file, PasswordFor(file));
}

TEST(PageBoxes, QpdfRewritesMatchPdfinfo) {
  if (!orvtest::HaveTool("pdfinfo") || !orvtest::HaveTool("qpdf")) GTEST_SKIP() << "pdfinfo or qpdf missing";
  const auto files = orvtest::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no sample files";
  const fs::path scratch = orvtest::ScratchDir();
  const std::vector<std::string> modes = {"--qdf", "--object-streams=generate", "--linearize"};
  for (const fs::path& file : files) {
    for (size_t m = 0; m < modes.size(); ++m) {
      const fs::path out = scratch / (file.stem().string() + "-" + std::to_string(m) + ".pdf");
      const std::string password = PasswordFor(file);
      // Exit code 2: qpdf could not rewrite the file (a damaged sample), so
      // there is nothing to compare.
      if (orvtest::Run({"qpdf", "--password=" + password, modes[m], file.string(), out.string()}).exitCode == 2) {
        continue;
      }
      SCOPED_TRACE(modes[m]);
      CompareWithPeer(out, password);
    }
  }
}
