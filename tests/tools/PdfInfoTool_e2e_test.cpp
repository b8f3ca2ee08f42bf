#include <gtest/gtest.h>

#include <regex>

#include "ExecuteCMD.h"
#include "PdfInfoTool.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// The tool unpacked the way the desktop edition does it: pdfi.dat run with
// its password in a private folder, once per process (it is 10 MB).
fs::path UnpackedTool() {
  static fs::path folder = [] {
    fs::path dir = orvtest::ProcessScratchDir() / "pdfi";
    fs::create_directories(dir);
    RunProgram({(orvtest::ToolsDir() / "pdfi.dat").string(), "-ptesrilo"}, dir.string());
    return dir;
  }();
  return folder;
}

TPdfInfoReply Ask(const fs::path& pdf, const std::string& password = "") {
  return ReadPdfInfoReply(RunProgram(PdfInfoCommand(pdf.string(), password), UnpackedTool().string()));
}

std::optional<int> PeerPageCount(const fs::path& pdf, const std::string& password = "") {
  std::vector<std::string> argv = {"pdfinfo"};
  if (!password.empty()) argv.insert(argv.end(), {"-upw", password});
  argv.push_back(pdf.string());
  auto result = orvtest::Run(argv);
  std::smatch match;
  static const std::regex pages(R"(Pages:\s+(\d+))");
  if (!std::regex_search(result.output, match, pages)) return std::nullopt;
  return std::stoi(match[1]);
}

// The engine reads cross-reference data as the file gives it; a file whose
// table the peers must rebuild has no page count to compare.
bool NeedsRepair(const fs::path& pdf) {
  auto check = orvtest::Run({"qpdf", "--check", pdf.string()}, true);
  return check.output.find("reconstruct") != std::string::npos;
}

TEST(PdfInfoTool, UnpacksOnlyWithItsPassword) {
  fs::path dir = orvtest::ScratchDir();
  std::string reply = RunProgram({(orvtest::ToolsDir() / "pdfi.dat").string(), "-pwrong"}, dir.string());
  EXPECT_FALSE(fs::exists(dir / "pdfi.bin"));
  EXPECT_NE(reply.find("Wrong password"), std::string::npos);
  EXPECT_TRUE(fs::exists(UnpackedTool() / "pdfi.bin"));
}

TEST(PdfInfoTool, PageCountsMatchThePeerForEveryCorpusFile) {
  if (!orvtest::HaveTool("pdfinfo") || !orvtest::HaveTool("qpdf")) GTEST_SKIP() << "pdfinfo or qpdf missing";
  auto files = orvtest::CorpusFiles();
  ASSERT_FALSE(files.empty());
  for (const auto& pdf : files) {
    if (NeedsRepair(pdf)) continue;
    auto peer = PeerPageCount(pdf, pdf.filename() == "libreoffice-writer-password.pdf" ? "openpassword" : "");
    auto ours = Ask(pdf, pdf.filename() == "libreoffice-writer-password.pdf" ? "openpassword" : "");
    EXPECT_EQ(ours.pageCount, peer) << pdf.filename();
  }
}

TEST(PdfInfoTool, PasswordLineForMissingOrWrongPasswords) {
  if (!orvtest::HaveTool("qpdf")) GTEST_SKIP() << "qpdf not installed";
  fs::path dir = orvtest::ScratchDir();
  fs::path source = orvtest::SourceDir() / "samples" / "sample.pdf";
  struct Case {
    std::vector<std::string> encryption;
    const char* why;
  };
  const Case cases[] = {
      {{"u", "o", "40"}, "40-bit RC4"},
      {{"u", "o", "128", "--use-aes=n"}, "128-bit RC4"},
      {{"pa ss&x", "o", "128", "--use-aes=n"}, "a password with a blank and a shell character"},
  };
  for (const auto& c : cases) {
    fs::path encrypted = dir / "encrypted.pdf";
    std::vector<std::string> argv = {"qpdf", "--allow-weak-crypto", "--encrypt"};
    argv.insert(argv.end(), c.encryption.begin(), c.encryption.end());
    argv.insert(argv.end(), {"--", source.string(), encrypted.string()});
    ASSERT_EQ(orvtest::Run(argv).exitCode, 0) << c.why;
    EXPECT_TRUE(Ask(encrypted).passwordRequired) << c.why;
    EXPECT_TRUE(Ask(encrypted, "wrong").passwordRequired) << c.why;
    EXPECT_EQ(Ask(encrypted, c.encryption[0]).pageCount, 1) << c.why;
    EXPECT_EQ(Ask(encrypted, "o").pageCount, 1) << c.why << " (owner)";
  }
}

TEST(PdfInfoTool, DamagedInputGivesNoPageCount) {
  fs::path dir = orvtest::ScratchDir();
  orvtest::WriteFile(dir / "empty.pdf", "");
  orvtest::WriteFile(dir / "text.pdf", "just some text\n");
  for (const char* name : {"empty.pdf", "text.pdf", "missing.pdf"}) {
    auto reply = Ask(dir / name);
    EXPECT_FALSE(reply.pageCount.has_value()) << name;
    EXPECT_FALSE(reply.passwordRequired) << name;
  }
}

}  // namespace
}  // namespace orv
