// Real files rendered into the recording device: every page reaches its end,
// rewrites of a file by other tools log the same calls, damaged copies
// neither crash nor hang, and the per-page operator budget holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Limits.h"
#include "PDDocument.h"
#include "PDPageContentLayer.h"
#include "PageRunner.h"
#include "PdfFixture.h"
#include "RecordingDevice.h"
#include "Streams.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;
using orv::TovPDDocument;
using orv::TovPDPageContentLayer;
using pctest::RecordingDevice;

std::string PasswordFor(const fs::path& file) {
  return file.filename() == "libreoffice-writer-password.pdf" ? "openpassword" : "";
}

// The log of every page, with the engine's own fonts; a page whose render
// raised logs "raised". Load failures propagate.
std::vector<std::string> PageLogs(TovPDDocument& document) {
  std::vector<std::string> logs;
  const int32_t count = document.GetPageCount();
  for (int32_t page = 1; page <= count; ++page) {
    RecordingDevice device(true);
    try {
      document.RenderPage(&device, page, 72, 72, 0, false, false, false, true);
      logs.push_back(device.Text());
    } catch (const std::exception&) {
      logs.push_back(device.Text() + "raised\n");
    }
  }
  return logs;
}

std::vector<std::string> FileLogs(const fs::path& file, const std::string& password) {
  TovPDPageContentLayer layer;
  TovPDDocument document;
  document.SetContentLayer(&layer);
  document.SetSecurity({}, password);
  document.LoadFromFile(file.string());
  return PageLogs(document);
}

TEST(PDContentsCorpusTest, EveryPageRunsToItsEnd) {
  const auto files = orvtest::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const fs::path& file : files) {
    // A file whose page tree is beyond repair (one of the samples) has no pages.
    const auto logs = FileLogs(file, PasswordFor(file));
    for (size_t page = 0; page < logs.size(); ++page)
      EXPECT_TRUE(logs[page].ends_with("EndPage\n")) << file << " page " << page + 1 << "\n" << logs[page];
  }
}

// logs with every number to two decimals: mutool writes reals with four
// decimals, so a rewritten page box moves the base matrix by a few 1e-5.
std::vector<std::string> Rounded(std::vector<std::string> logs) {
  for (std::string& log : logs) {
    std::string rounded;
    size_t start = 0;
    while (start < log.size()) {
      const size_t end = std::min(log.find_first_of(" \n", start), log.size());
      const std::string token = log.substr(start, end - start);
      char* stop = nullptr;
      const double value = std::strtod(token.c_str(), &stop);
      if (!token.empty() && stop == token.c_str() + token.size()) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", value + 0.0);
        rounded += std::string(text) == "-0.00" ? "0.00" : text;
      } else {
        rounded += token;
      }
      if (end < log.size()) rounded += log[end];
      start = end + 1;
    }
    log = std::move(rounded);
  }
  return logs;
}

struct Rewrite {
  const char* name;
  std::vector<std::string> (*command)(const std::string& in, const std::string& out, const std::string& password);
};

const Rewrite kRewrites[] = {
    {"qpdf-uncompress",
     [](const std::string& in, const std::string& out, const std::string& password) {
       return std::vector<std::string>{"qpdf", "--password=" + password, "--stream-data=uncompress", in, out};
     }},
    {"qpdf-object-streams",
     [](const std::string& in, const std::string& out, const std::string& password) {
       return std::vector<std::string>{"qpdf", "--password=" + password, "--object-streams=generate", in, out};
     }},
    {"mutool-clean",
     [](const std::string& in, const std::string& out, const std::string& password) {
       return std::vector<std::string>{"mutool", "clean", "-p", password, "-d", in, out};
     }},
};

TEST(PDContentsCorpusTest, RewrittenFilesLogTheSameCalls) {
  const auto files = orvtest::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const fs::path scratch = orvtest::ScratchDir();
  std::map<fs::path, std::vector<std::string>> originals;
  for (const fs::path& file : files) originals[file] = Rounded(FileLogs(file, PasswordFor(file)));
  for (const Rewrite& rewrite : kRewrites) {
    const std::string tool = rewrite.command("", "", "").front();
    if (!orvtest::HaveTool(tool)) {
      ADD_FAILURE() << tool << " is missing (scripts/install-deps.sh installs it)";
      continue;
    }
    for (const fs::path& file : files) {
      // Nothing to compare for a file without pages (qpdf drops its broken tree).
      if (originals[file].empty()) continue;
      const std::string password = PasswordFor(file);
      const fs::path out = scratch / (file.stem().string() + "-" + rewrite.name + ".pdf");
      const auto run = orvtest::Run(rewrite.command(file.string(), out.string(), password));
      // qpdf exits with 3 for warnings about the original file.
      if (run.exitCode != 0 && run.exitCode != 3) continue;
      std::vector<std::string> rewritten;
      try {
        rewritten = Rounded(FileLogs(out, password));
      } catch (const std::exception& error) {
        ADD_FAILURE() << out << " does not load: " << error.what();
        continue;
      }
      EXPECT_EQ(rewritten, originals[file]) << file << " " << rewrite.name;
    }
  }
}

TEST(PDContentsCorpusTest, DamagedCopiesNeitherCrashNorHang) {
  const auto files = orvtest::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::mt19937 random(20261213);
  int rendered = 0;
  for (const fs::path& file : files) {
    const std::string bytes = orvtest::ReadFile(file);
    std::vector<std::string> copies = {bytes.substr(0, bytes.size() / 3), bytes.substr(0, bytes.size() * 2 / 3)};
    for (int copy = 0; copy < 2; ++copy) {
      std::string flipped = bytes;
      for (int i = 0; i < 64; ++i) flipped[random() % flipped.size()] ^= static_cast<char>(1 + random() % 255);
      copies.push_back(std::move(flipped));
    }
    for (const std::string& copy : copies) {
      TovPDPageContentLayer layer;
      TovPDDocument document;
      document.SetContentLayer(&layer);
      document.SetSecurity({}, PasswordFor(file));
      try {
        document.LoadFromStream(std::make_shared<orv::TMemoryStream>(copy));
      } catch (const std::exception&) {
        continue;  // too damaged to open
      }
      try {
        rendered += static_cast<int>(PageLogs(document).size());
      } catch (const std::exception&) {
        // The page tree itself may be damaged; the pages rendered did not crash.
      }
    }
  }
  EXPECT_GT(rendered, 0);
}

TEST(PDContentsLimitsTest, OperatorsPastThePageBudgetAreDropped) {
  // Cheap operators up to three short of the budget, then two strokes of
  // three operators each in further pieces: the first fits, the second not.
  std::string bulk;
  bulk.reserve(orv::limits::kMaxOperatorsPerPage * 2);
  for (uint64_t i = 0; i < orv::limits::kMaxOperatorsPerPage - 3; ++i) bulk += "h\n";
  std::string text =
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents [4 0 R 5 0 R 6 0 R] >>\nendobj\n"
      "4 0 obj\n<< /Length " + std::to_string(bulk.size()) + " >>\nstream\n" + bulk + "\nendstream\nendobj\n"
      "5 0 obj\n<< /Length 13 >>\nstream\n0 0 m 1 1 l S\nendstream\nendobj\n"
      "6 0 obj\n<< /Length 13 >>\nstream\n0 0 m 2 2 l S\nendstream\nendobj\n"
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n";
  bulk.clear();
  pctest::LoadedPdf loaded(orvtest::FillPdfTemplate(text));
  text.clear();
  RecordingDevice device;
  loaded.Render(device);
  EXPECT_THAT(device.LinesOf("Stroke"), testing::ElementsAre("Stroke m 0 0 l 1 1"));
  EXPECT_EQ(device.Lines().back(), "EndPage");
}

// Counts the characters shown instead of logging each.
class CharCountingDevice : public RecordingDevice {
 public:
  CharCountingDevice() : RecordingDevice(true) {}
  void DrawChar(orv::TovPDState&, std::u16string_view text, double, double, double, double,
                const std::string&) override {
    ++count;
    last = text;
  }
  uint64_t count = 0;
  std::u16string last;
};

TEST(PDContentsLimitsTest, GlyphsPastThePageBudgetAreDropped) {
  // One string one short of the budget, then "bc" in a further piece: "b" fits, "c" not.
  std::string bulk = "BT /F1 12 Tf (" + std::string(orv::limits::kMaxGlyphsPerPage - 1, 'a') + ") Tj ET";
  std::string text =
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents [4 0 R 5 0 R] /Resources << /Font << "
      "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>\nendobj\n"
      "4 0 obj\n<< /Length " + std::to_string(bulk.size()) + " >>\nstream\n" + bulk + "\nendstream\nendobj\n"
      "5 0 obj\n<< /Length 23 >>\nstream\nBT /F1 12 Tf (bc) Tj ET\nendstream\nendobj\n"
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n";
  bulk.clear();
  pctest::LoadedPdf loaded(orvtest::FillPdfTemplate(text));
  text.clear();
  CharCountingDevice device;
  loaded.Render(device);
  EXPECT_EQ(device.count, orv::limits::kMaxGlyphsPerPage);
  EXPECT_EQ(device.last, u"b");
}

}  // namespace
