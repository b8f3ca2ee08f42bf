#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PdxFacade.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kEncrypted[] = "libreoffice-writer-password.pdf";
constexpr char kUserPassword[] = "openpassword";
constexpr char kOwnerPassword[] = "permissionpassword";
// Its /Prev points at no section; the loader does not rebuild a
// cross-reference by scanning, so it answers damaged.
constexpr char kBrokenPrevChain[] = "unreadablemetadata.pdf";

int PdfinfoPages(const fs::path& file, const std::string& password = "") {
  std::vector<std::string> argv = {"pdfinfo"};
  if (!password.empty()) argv.insert(argv.end(), {"-upw", password});
  argv.push_back(file.string());
  const orvtest::RunResult run = orvtest::Run(argv);
  const size_t at = run.output.find("\nPages:");
  return at == std::string::npos ? -1 : std::stoi(run.output.substr(at + 7));
}

// The harness's output with the milliseconds of each page line left out.
std::string WithoutTimes(const std::string& output) {
  std::istringstream lines(output);
  std::string result;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("page ", 0) == 0) line.erase(line.rfind(' ') + 1);
    result += line + "\n";
  }
  return result;
}

// The number after "LastError " on the first line, empty when missing.
std::string LastErrorOf(const std::string& output) {
  const std::string prefix = "LastError ";
  if (output.rfind(prefix, 0) != 0) return {};
  return output.substr(prefix.size(), output.find('\n') - prefix.size());
}

fs::path RenderPages() { return orvtest::BinaryDir() / "bench" / "render_pages"; }

orvtest::RunResult RunRenderPages(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), RenderPages().string());
  return orvtest::Run(arguments, false, {}, 120s);
}

TEST(PdxFacadePeers, EveryCorpusFileOpensWithPdfinfosPageCount) {
  if (!orvtest::HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo missing";
  for (const fs::path& file : orvtest::CorpusFiles()) {
    const std::string name = file.filename().string();
    if (name == kEncrypted) continue;
    TPdxFacade facade;
    const int32_t opened = facade.OpenDocumentFile(file.string(), "");
    if (name == kBrokenPrevChain) {
      EXPECT_EQ(opened, 0) << name;
      EXPECT_EQ(facade.LastError(), kPdxErrorUnreadable) << name;
      EXPECT_EQ(facade.CountPages(), 1) << name << ": the blank document stays selected";
      continue;
    }
    EXPECT_EQ(opened, 1) << name;
    EXPECT_EQ(facade.LastError(), kPdxErrorNone) << name;
    EXPECT_EQ(facade.CountPages(), PdfinfoPages(file)) << name;
  }
}

TEST(PdxFacadePeers, AnEncryptedFileNeedsTheUserOrTheOwnerPassword) {
  const fs::path file = orvtest::CorpusDir() / kEncrypted;
  if (!fs::exists(file) || !orvtest::HaveTool("pdfinfo")) GTEST_SKIP() << "corpus file or pdfinfo missing";
  const int pages = PdfinfoPages(file, kUserPassword);
  struct Row {
    std::string password;
    int32_t result, error;
    const char* why;
  };
  const Row rows[] = {
      {"", 0, kPdxErrorPassword, "no password"},
      {"wrong", 0, kPdxErrorPassword, "a wrong password"},
      {kUserPassword, 1, kPdxErrorNone, "the user password"},
      {kOwnerPassword, 1, kPdxErrorNone, "the owner password"},
  };
  TPdxFacade facade;
  for (const Row& row : rows) {
    EXPECT_EQ(facade.OpenDocumentFile(file.string(), row.password), row.result) << row.why;
    EXPECT_EQ(facade.LastError(), row.error) << row.why;
    if (row.result == 1) {
      EXPECT_EQ(facade.CountPages(), pages) << row.why;
    }
  }
}

// Cut short, cut in the middle of the cross-reference, or with a run of
// bytes overwritten in the middle.
std::vector<std::pair<std::string, std::string>> Damaged(const std::string& text) {
  std::string overwritten = text;
  for (size_t i = overwritten.size() / 2; i < overwritten.size() / 2 + 64 && i < overwritten.size(); ++i)
    overwritten[i] = static_cast<char>(0xFF - i % 7);
  const size_t xref = text.rfind("xref");
  return {
      {"half", text.substr(0, text.size() / 2)},
      {"tail", text.substr(0, text.size() > 40 ? text.size() - 40 : 0)},
      {"xref", xref == std::string::npos ? text.substr(0, 10) : text.substr(0, xref + 20)},
      {"overwritten", overwritten},
  };
}

TEST(PdxFacadePeers, DamagedFilesAnswerUnreadableOrOpenThroughTheHarness) {
  const fs::path dir = orvtest::ScratchDir();
  for (const fs::path& file : orvtest::CorpusFiles()) {
    for (const auto& [kind, text] : Damaged(orvtest::ReadFile(file))) {
      const fs::path damaged = dir / (file.stem().string() + "-" + kind + ".pdf");
      orvtest::WriteFile(damaged, text);
      const orvtest::RunResult run = RunRenderPages({"-r", "10", damaged.string(), (dir / "out").string()});
      const std::string what = damaged.filename().string();
      EXPECT_FALSE(run.timedOut) << what;
      EXPECT_EQ(run.signal, 0) << what;
      EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << what;
      const std::string error = LastErrorOf(run.output);
      EXPECT_TRUE(error == "0" || error == "401" || error == "404") << what << ": " << run.output;
      fs::remove_all(dir / "out");
      fs::remove(damaged);
    }
  }
}

TEST(PdxFacadePeers, TheHarnessShowsOpensPagesAndPictures) {
  const fs::path out = orvtest::ScratchDir();
  const fs::path encrypted = orvtest::CorpusDir() / kEncrypted;
  const fs::path fourPages = orvtest::CorpusDir() / "pdflatex-4-pages.pdf";
  const fs::path rotated = orvtest::CorpusDir() / "habibi-rotated.pdf";
  struct Row {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
    const char* why;
  };
  const Row rows[] = {
      {{encrypted.string()}, 1, "LastError 404\n", "no password"},
      {{"-p", kOwnerPassword, encrypted.string()}, 0, "LastError 0\nPages 1\n", "the owner password"},
      {{(out / "missing.pdf").string()}, 1, "LastError 401\n", "a missing file"},
      {{"-r", "72", "-f", "2", "-l", "3", fourPages.string(), out.string()}, 0,
       "LastError 0\nPages 4\npage 2 596x842 \npage 3 596x842 \n", "pages 2 to 3 of A4 at 72 DPI, rounded up"},
      {{"-r", "72", "-f", "4", "-l", "5", fourPages.string(), out.string()}, 1, "LastError 0\nPages 4\n",
       "a page past the end"},
      {{"-l", "1", rotated.string(), out.string()}, 0, "LastError 0\nPages 4\npage 1 1123x794 \n",
       "a page turned by /Rotate at 96 DPI"},
  };
  for (const Row& row : rows) {
    orvtest::RunResult run = RunRenderPages(row.arguments);
    EXPECT_EQ(run.exitCode, row.exitCode) << row.why;
    EXPECT_EQ(WithoutTimes(run.output), row.output) << row.why;
  }
  EXPECT_TRUE(fs::exists(out / "page-2.bmp"));
  EXPECT_EQ(fs::file_size(out / "page-2.bmp"), 54u + 596u * 3 * 842) << "a 24-bit BMP of the page";
}

}  // namespace
}  // namespace orv::pdx
