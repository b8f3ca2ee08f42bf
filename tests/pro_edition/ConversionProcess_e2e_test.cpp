// Batches through the real engine program, as the pro edition runs it.
#include "ConversionProcess.h"

#include <gtest/gtest.h>

#include <QObject>
#include <filesystem>

#include "ConversionEngine.h"
#include "ConversionHostRecorder.h"
#include "QtTestApp.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orvtest {
namespace {

namespace fs = std::filesystem;

fs::path Corpus(const std::string& name) { return CorpusDir() / name; }
fs::path Sample() { return SourceDir() / "samples" / "sample.pdf"; }

// Uses the real engine program from the tools folder and puts every document in outputFolder; an
// empty folder leaves each document beside its PDF.
orv::TConversionOptions EngineOptions(const fs::path& outputFolder) {
  orv::TConversionOptions options;
  options.programFolder = ToolsDir().string();
  options.outputFolder = outputFolder.string();
  return options;
}

fs::path CopyAs(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  return to;
}

// The sample encrypted with 256-bit AES by qpdf, user password "user".
fs::path AesSample(const fs::path& folder) {
  const fs::path aes = folder / "in" / "aes.pdf";
  fs::create_directories(aes.parent_path());
  // qpdf takes the user password, the owner password and the key length 256 before "--", then the
  // input and output files.
  Run({"qpdf", "--encrypt", "user", "owner", "256", "--", Sample().string(), aes.string()});
  return aes;
}

// The engine's document is RTF under a .doc name, so its first bytes tell a real conversion from a
// missing file or a placeholder.
bool IsRtfDocument(const fs::path& path) { return ReadFile(path).starts_with("{\\rtf1"); }

TEST(ConversionProcessWithEngine, CheckedRowsConvertAndAWrongPasswordFailsItsRow) {
  const fs::path scratch = ScratchDir();
  const fs::path out = scratch / "out";
  fs::create_directories(out);
  struct Case {
    orv::TConversionRow row;
    int status;
    const char* why;
  };
  // Statuses here are 4 for converted without a password, 5 for converted with one and 7 for
  // failed with one; the AES row fails even though its password is right.
  const Case cases[] = {
      {Row(0, Corpus("pdflatex-4-pages.pdf")), 4, "four pages of text"},
      {Row(1, Corpus("minimal-document.pdf"), "", "1"), 4, "with a page range"},
      {Row(2, Corpus("libreoffice-writer-password.pdf"), "openpassword"), 5, "the right password"},
      {Row(3, CopyAs(Corpus("libreoffice-writer-password.pdf"), scratch / "in" / "locked.pdf"), "wrong"), 7,
       "a wrong password"},
      {Row(4, CopyAs(Sample(), scratch / "in" / "it's & 100% $(x).pdf")), 4, "shell characters in the name"},
      {Row(5, AesSample(scratch), "user"), 7, "AES encryption, which the engine program does not read"},
  };
  std::vector<orv::TConversionRow> rows;
  for (const auto& c : cases) rows.push_back(c.row);
  orv::TConversionOptions options = EngineOptions(out);
  options.openOutputFolder = true;
  TConversionHostRecorder host;
  RunBatch(host, rows, options);
  for (const auto& c : cases) {
    // Each document is the PDF's stem plus ".doc" in the output folder.
    const fs::path document = out / (fs::path(c.row.path).stem().string() + ".doc");
    EXPECT_EQ(host.status[c.row.index], c.status) << c.why;
    // Converted rows are unchecked and failed ones keep their check; a failed row also leaves no
    // document and keeps the engine's text as its reason.
    EXPECT_EQ(host.unchecked.count(c.row.index), c.status <= 5 ? 1u : 0u) << c.why;
    EXPECT_EQ(IsRtfDocument(document), c.status <= 5) << c.why;
    EXPECT_EQ(host.reasons[c.row.index].empty(), c.status <= 5) << c.why << ": a failed row keeps the engine's text";
  }
  EXPECT_NE(host.reasons[5].find("only the RC4 standard security handler"), std::string::npos) << host.reasons[5];
  EXPECT_TRUE(host.errors.empty()) << "without Stop on error a failure shows no box";
  // With openOutputFolder set, the folder opens once at the end even though some rows failed.
  EXPECT_EQ(host.openedFolders, std::vector<std::string>{out.string()});
}

TEST(ConversionProcessWithEngine, StopOnErrorEndsTheBatchAtADamagedFile) {
  const fs::path scratch = ScratchDir();
  const std::string sample = ReadFile(Sample());
  const fs::path damaged = scratch / "damaged.pdf";
  // The first third of the sample is a truncated PDF that the engine rejects.
  WriteFile(damaged, sample.substr(0, sample.size() / 3));
  const std::vector<orv::TConversionRow> rows = {Row(0, CopyAs(Sample(), scratch / "first.pdf")), Row(1, damaged),
                                                 Row(2, CopyAs(Sample(), scratch / "third.pdf"))};
  // With no output folder, each document lands beside its PDF in scratch.
  orv::TConversionOptions options = EngineOptions("");
  options.stopOnError = true;
  TConversionHostRecorder host;
  RunBatch(host, rows, options);
  // Row 2 has no entry because it never started.
  EXPECT_EQ(host.status, (std::map<int, int>{{0, 4}, {1, 6}}));
  ASSERT_EQ(host.errors.size(), 1u);
  const std::string& text = host.errors[0];
  // The box shows the PDF's path, a blank line made of two CR LF pairs, then the engine's message.
  const std::string head = damaged.string() + "\r\n\r\n";
  ASSERT_TRUE(text.starts_with(head)) << text;
  EXPECT_GT(text.size(), head.size() + 1) << "the engine's message follows the path";
  // The first LF after the head is the last character, so the engine printed exactly one line.
  EXPECT_EQ(text.find('\n', head.size()), text.size() - 1) << "the engine's one line: " << text;
  EXPECT_TRUE(IsRtfDocument(scratch / "first.doc"));
  EXPECT_FALSE(fs::exists(scratch / "damaged.doc"));
  EXPECT_FALSE(fs::exists(scratch / "third.doc")) << "the batch ended at the damaged file";
}

// Stop pressed while the engine converts the third of five documents.
TEST(ConversionProcessWithEngine, StopEndsTheBatchAfterTheCurrentDocument) {
  const fs::path scratch = ScratchDir();
  const fs::path engineFolder = scratch / "engine";
  fs::create_directories(engineFolder);
  // The real engine, held before the third document until Stop was pressed.
  WriteFakeEngine(engineFolder, "case \"$2\" in *3.pdf) while [ ! -e go ]; do sleep 0.02; done; esac\nexec '" +
                                    (ToolsDir() / orv::kEngineProgramName).string() + "' \"$@\"\n");
  std::vector<orv::TConversionRow> rows;
  for (int i = 0; i < 5; ++i) rows.push_back(Row(i, CopyAs(Sample(), scratch / (std::to_string(i + 1) + ".pdf"))));
  orv::TConversionOptions options = EngineOptions(scratch);
  options.programFolder = engineFolder.string();
  options.openOutputFolder = true;
  TConversionHostRecorder host;
  QObject window;
  std::unique_ptr<orv::TConversionProcess> process;
  // "Progress 3" comes once the third row has started. Stop is pressed first and only then is its
  // engine let go, so the stop lands while that row is under way.
  host.onCall = [&](const std::string& line) {
    if (line != "Progress 3") return;
    process->Stop();
    WriteFile(engineFolder / "go", "");
  };
  process = StartBatch(window, host, rows, options);
  ASSERT_TRUE(PumpEventsUntil([&] { return host.finished; }, std::chrono::minutes(2)));
  // Rows 3 and 4 get no status because they never started.
  EXPECT_EQ(host.status, (std::map<int, int>{{0, 4}, {1, 4}, {2, 4}}));
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(IsRtfDocument(scratch / (std::to_string(i) + ".doc")), i <= 3) << "document " << i;
  EXPECT_TRUE(host.openedFolders.empty()) << "a stopped batch does not open its folder";
}

}  // namespace
}  // namespace orvtest
