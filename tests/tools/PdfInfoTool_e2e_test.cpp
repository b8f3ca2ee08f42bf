/*
 * Checks the page-info tool end to end. UnpackedTool extracts it from pdfi.dat into a folder kept
 * for the process. The tool is then run on corpus files, generated fixtures, encrypted copies of
 * the sample and damaged or non-regular inputs. Its parsed reply is compared with what pdfinfo,
 * qpdf or mutool report. Ask builds each command with PdfInfoCommand and runs it in the unpacked
 * folder, so every test that asks unpacks the tool first. A test skips when a peer tool it needs
 * is missing; the tests that need only the tool always run.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <iterator>

#include "ExecuteCMD.h"
#include "PdfFixture.h"
#include "PdfInfoTool.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// The tool unpacked the way the desktop edition does it: pdfi.dat run with
// its password in a private folder, once per process (it is 10 MB).
fs::path UnpackedTool() {
  // The static lambda runs on the first call only, so all tests in one process share one unpacked
  // copy. Its result is not checked here; UnpacksOnlyWithItsPassword checks that pdfi.bin is
  // there.
  static fs::path folder = [] {
    fs::path dir = orvtest::ProcessScratchDir() / "pdfi";
    fs::create_directories(dir);
    // pdfi.dat runs with dir as its working folder, and that is where pdfi.bin appears.
    RunProgram({(orvtest::ToolsDir() / "pdfi.dat").string(), "-ptesrilo"}, dir.string());
    return dir;
  }();
  return folder;
}

// Runs in the unpacked folder with the arguments and standard input that PdfInfoCommand builds for
// the password; ReadPdfInfoReply turns the output into a page count or a password request.
TPdfInfoReply Ask(const fs::path& pdf, const std::string& password = "") {
  TPdfInfoCommand command = PdfInfoCommand(pdf.string(), password);
  return ReadPdfInfoReply(RunProgram(command.arguments, UnpackedTool().string(), command.standardInput));
}

std::optional<int> PeerPageCount(const fs::path& pdf, const std::string& password = "") {
  std::vector<std::string> argv = {"pdfinfo"};
  // pdfinfo gets -upw only for a non-empty password, so the default opens the file with none.
  if (!password.empty()) argv.insert(argv.end(), {"-upw", password});
  argv.push_back(pdf.string());
  auto result = orvtest::Run(argv);
  // pdfinfo's "Pages:" line; std::regex here trips gcc 12's uninitialised
  // warning in the sanitizer build.
  size_t label = result.output.find("Pages:");
  if (label == std::string::npos) return std::nullopt;
  // Blanks after the six characters of "Pages:" are skipped. For example, "Pages:          4"
  // lands on the 4, and stoi reads 4. A label followed by anything but a digit gives nullopt
  // rather than letting stoi throw.
  size_t digits = result.output.find_first_not_of(" \t", label + 6);
  if (digits == std::string::npos || !std::isdigit(static_cast<unsigned char>(result.output[digits])))
    return std::nullopt;
  return std::stoi(result.output.substr(digits));
}

// The engine reads cross-reference data as the file gives it; a file whose
// table the peers must rebuild has no page count to compare.
bool NeedsRepair(const fs::path& pdf) {
  auto check = orvtest::Run({"qpdf", "--check", pdf.string()}, true);
  // A qpdf report that mentions "reconstruct" marks a file whose cross-reference data qpdf had to
  // rebuild.
  return check.output.find("reconstruct") != std::string::npos;
}

TEST(PdfInfoTool, UnpacksOnlyWithItsPassword) {
  fs::path dir = orvtest::ScratchDir();
  // With a wrong password, unpacking into a fresh folder must leave no pdfi.bin and print "Wrong
  // password". The last check, through UnpackedTool, shows that the right password does unpack.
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
    // Files the peers must reconstruct are skipped, not compared.
    if (NeedsRepair(pdf)) continue;
    // The one encrypted corpus file is opened with its user password by both the peer and the
    // tool; every other file is opened with none.
    auto peer = PeerPageCount(pdf, pdf.filename() == "libreoffice-writer-password.pdf" ? "openpassword" : "");
    auto ours = Ask(pdf, pdf.filename() == "libreoffice-writer-password.pdf" ? "openpassword" : "");
    // Both sides are optionals, so a file that neither reader counts also passes.
    EXPECT_EQ(ours.pageCount, peer) << pdf.filename();
  }
}

TEST(PdfInfoTool, PageCountsMatchThePeerForHighObjectNumbers) {
  if (!orvtest::HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo missing";
  const fs::path dir = orvtest::ScratchDir();
  for (const orvtest::TextFixture& f : orvtest::HighObjectNumberFixtures()) {
    const fs::path pdf = dir / (f.name + ".pdf");
    orvtest::WriteFile(pdf, f.pdf);
    const auto peer = PeerPageCount(pdf);
    // Each fixture has two pages. The peer is checked first, so that a wrong fixture fails as such
    // and not as a disagreement.
    EXPECT_EQ(peer, 2) << f.name;
    EXPECT_EQ(Ask(pdf).pageCount, peer) << f.name << ": " << f.why;
  }
}

// qpdf's count (warnings and all): pdfinfo refuses the object stream whose
// /N overstates its header, which qpdf and mutool read.
TEST(PdfInfoTool, PageCountsMatchQpdfForFlawsOtherReadersReadPast) {
  if (!orvtest::HaveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  const fs::path dir = orvtest::ScratchDir();
  for (const orvtest::TextFixture& f : orvtest::FlawsOtherReadersReadPast()) {
    const fs::path pdf = dir / (f.name + ".pdf");
    orvtest::WriteFile(pdf, f.pdf);
    const std::string peer = orvtest::Run({"qpdf", "--show-npages", pdf.string()}).output;
    // Empty or non-numeric output means qpdf gave no count. It fails the fixture here, before stoi
    // would throw on it.
    ASSERT_FALSE(peer.empty() || !std::isdigit(static_cast<unsigned char>(peer[0]))) << f.name << ": " << peer;
    EXPECT_EQ(Ask(pdf).pageCount, std::stoi(peer)) << f.name << ": " << f.why;
  }
}

// Files whose cross-reference data or trailer other readers mend: the
// count of the peer that reads each (pdfinfo, else mutool).
TEST(PdfInfoTool, PageCountsMatchThePeersForDamagedStructures) {
  if (!orvtest::HaveTool("pdfinfo") || !orvtest::HaveTool("mutool")) GTEST_SKIP() << "pdfinfo or mutool missing";
  const fs::path dir = orvtest::ScratchDir();
  // Each fixture is built from a media box, resources and a content stream; the content here fills
  // a blue square, since only the page count matters.
  for (const orvtest::DamagedStructure& f : orvtest::DamagedStructures("[0 0 612 792]", "<< >>", "0 0 1 rg 9 9 90 90 re f")) {
    const fs::path pdf = dir / (f.name + ".pdf");
    orvtest::WriteFile(pdf, f.pdf);
    std::optional<int> peer = PeerPageCount(pdf);
    // For fixtures only mutool reads, or where poppler's count differs, mutool's "Pages:" line
    // replaces pdfinfo's count.
    if (f.readers == orvtest::PeerReaders::MutoolOnly || f.readers == orvtest::PeerReaders::MutoolWherePopplerDiffers) {
      const std::string info = orvtest::Run({"mutool", "info", pdf.string()}).output;
      // The leading newline keeps the match to a line that starts with the label. label + 7 steps
      // past the newline and "Pages:", and stoi skips the blanks after it.
      const size_t label = info.find("\nPages:");
      ASSERT_NE(label, std::string::npos) << f.name << ": mutool reads it";
      peer = std::stoi(info.substr(label + 7));
    }
    // Every damaged fixture holds one page.
    EXPECT_EQ(peer, 1) << f.name;
    EXPECT_EQ(Ask(pdf).pageCount, peer) << f.name << ": " << f.why;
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
  // Each encryption gives qpdf the user password, the owner password "o" and the key length. The
  // checks below open the file with the first and with "o".
  const Case cases[] = {
      {{"u", "o", "40"}, "40-bit RC4"},
      {{"u", "o", "128", "--use-aes=n"}, "128-bit RC4"},
      {{"pa ss&x", "o", "128", "--use-aes=n"}, "a password with a blank and a shell character"},
  };
  for (const auto& c : cases) {
    fs::path encrypted = dir / "encrypted.pdf";
    // qpdf writes RC4 encryption only with --allow-weak-crypto; "--" ends the --encrypt options.
    std::vector<std::string> argv = {"qpdf", "--allow-weak-crypto", "--encrypt"};
    argv.insert(argv.end(), c.encryption.begin(), c.encryption.end());
    argv.insert(argv.end(), {"--", source.string(), encrypted.string()});
    ASSERT_EQ(orvtest::Run(argv).exitCode, 0) << c.why;
    EXPECT_TRUE(Ask(encrypted).passwordRequired) << c.why;
    // Both no password and a wrong one must produce a password request, never a page count.
    EXPECT_TRUE(Ask(encrypted, "wrong").passwordRequired) << c.why;
    EXPECT_EQ(Ask(encrypted, c.encryption[0]).pageCount, 1) << c.why;
    EXPECT_EQ(Ask(encrypted, "o").pageCount, 1) << c.why << " (owner)";
  }
}

// "-upw -" takes the password from standard input, out of the process list;
// the literal form still works.
TEST(PdfInfoTool, PasswordFromStandardInputOrTheCommandLine) {
  if (!orvtest::HaveTool("qpdf")) GTEST_SKIP() << "qpdf not installed";
  fs::path dir = orvtest::ScratchDir();
  fs::path encrypted = dir / "encrypted.pdf";
  ASSERT_EQ(orvtest::Run({"qpdf", "--allow-weak-crypto", "--encrypt", "se cret", "o", "128", "--use-aes=n", "--",
                          (orvtest::SourceDir() / "samples" / "sample.pdf").string(), encrypted.string()})
                .exitCode,
            0);
  // pdfi.bin runs directly, not through PdfInfoCommand, so each case controls exactly how the
  // password arrives.
  const std::string tool = (UnpackedTool() / "pdfi.bin").string();
  struct {
    std::vector<std::string> arguments;
    std::string input;
    bool opens;
    const char* why;
  } cases[] = {
      {{tool, "-upw", "-", encrypted.string()}, "se cret\n", true, "the line on standard input"},
      {{tool, "-upw", "-", encrypted.string()}, "se cret\r\nmore\n", true, "only the first line, without CR"},
      {{tool, "-upw", "-", encrypted.string()}, "se cre\n", false, "a wrong password on standard input"},
      {{tool, "-upw", "se cret", encrypted.string()}, "", true, "the literal form"},
  };
  for (const auto& c : cases) {
    TPdfInfoReply reply = ReadPdfInfoReply(RunProgram(c.arguments, dir.string(), c.input));
    // Opening means a page count and no password request; a refusal means the reverse.
    EXPECT_EQ(reply.pageCount.has_value(), c.opens) << c.why;
    EXPECT_EQ(reply.passwordRequired, !c.opens) << c.why;
  }
}

// A FIFO or a device named like a PDF is refused at once, never waited on.
TEST(PdfInfoTool, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
  fs::path dir = orvtest::ScratchDir();
  ASSERT_EQ(mkfifo((dir / "fifo.pdf").c_str(), 0600), 0);
  // /dev/zero never ends and dir is a folder. The 20-second limit turns a wait on any of them into
  // timedOut instead of a stalled suite.
  for (const fs::path& input : {dir / "fifo.pdf", fs::path("/dev/zero"), dir}) {
    auto result = orvtest::Run({(UnpackedTool() / "pdfi.bin").string(), input.string()}, true, {},
                               std::chrono::seconds(20));
    EXPECT_FALSE(result.timedOut) << input;
    EXPECT_EQ(result.exitCode, 1) << input;
    EXPECT_FALSE(ReadPdfInfoReply(result.output).pageCount) << input;
  }
}

// The unpacked tool is a new file: a link named pdfi.bin is replaced, and the
// file it pointed to is neither written nor given the run bit.
TEST(PdfInfoTool, UnpackingNeverWritesThroughALink) {
  // The link in work points at a file outside it. After unpacking, work must hold only a regular,
  // runnable pdfi.bin the size of ToolsDir's copy, and the linked file must keep its text and its
  // owner-only read-write mode.
  fs::path dir = orvtest::ScratchDir();
  fs::create_directory(dir / "work");
  orvtest::WriteFile(dir / "victim.txt", "keep me\n");
  fs::permissions(dir / "victim.txt", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(dir / "victim.txt", dir / "work" / "pdfi.bin");
  RunProgram({(orvtest::ToolsDir() / "pdfi.dat").string(), "-ptesrilo"}, (dir / "work").string());
  EXPECT_EQ(orvtest::ReadFile(dir / "victim.txt"), "keep me\n");
  // Masking with perms::all compares only the mode bits.
  EXPECT_EQ(fs::status(dir / "victim.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::is_symlink(dir / "work" / "pdfi.bin"));
  EXPECT_EQ(access((dir / "work" / "pdfi.bin").c_str(), X_OK), 0);
  EXPECT_EQ(fs::file_size(dir / "work" / "pdfi.bin"), fs::file_size(orvtest::ToolsDir() / "pdfi.bin"));
  // One entry means no temporary file is left beside the tool.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "work"), fs::directory_iterator()), 1)
      << "nothing but the tool is left";
}

TEST(PdfInfoTool, DamagedInputGivesNoPageCount) {
  fs::path dir = orvtest::ScratchDir();
  orvtest::WriteFile(dir / "empty.pdf", "");
  orvtest::WriteFile(dir / "text.pdf", "just some text\n");
  // A catalog whose page tree is empty (/Count 0) and which has no cross-reference table gives a
  // file with no pages to count.
  orvtest::WriteFile(dir / "no-pages.pdf",
                     "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                     "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n");
  struct Case {
    fs::path pdf;
    const char* why;
  };
  const Case cases[] = {
      {dir / "empty.pdf", "an empty file"},
      {dir / "text.pdf", "no PDF at all"},
      {dir / "missing.pdf", "no file"},
      {dir / "no-pages.pdf", "a page tree without pages"},
      {orvtest::CorpusDir() / "unreadablemetadata.pdf", "cross-reference data and page tree lost"},
  };
  for (const auto& c : cases) {
    auto reply = Ask(c.pdf);
    EXPECT_FALSE(reply.pageCount.has_value()) << c.why;
    EXPECT_FALSE(reply.passwordRequired) << c.why;
    // The raw output must also report "Error"; the parsed reply alone cannot show that a failure
    // was reported.
    EXPECT_NE(RunProgram(PdfInfoCommand(c.pdf.string(), "").arguments, UnpackedTool().string()).find("Error"),
              std::string::npos)
        << c.why;
  }
}

}  // namespace
}  // namespace orv
