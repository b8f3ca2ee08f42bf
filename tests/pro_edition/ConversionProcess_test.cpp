// The conversion run against stand-in engines: shell scripts in the test's
// folder that write down how they were started and end as each test needs.
#include "ConversionProcess.h"

#include <gtest/gtest.h>

#include <QObject>
#include <atomic>
#include <filesystem>
#include <thread>

#include "ConversionHostRecorder.h"
#include "QtTestApp.h"
#include "TestPaths.h"

namespace orvtest {
namespace {

namespace fs = std::filesystem;

// The output folder is passed as given, untrimmed, so that the tests can check how the process
// trims it.
orv::TConversionOptions Options(const fs::path& engineFolder, const std::string& outputFolder = "") {
  orv::TConversionOptions options;
  options.programFolder = engineFolder.string();
  options.outputFolder = outputFolder;
  return options;
}

// Joins the expected call lists, in order, into one list.
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each row's path, password, range and the batch's options reach the engine
// as one argument list; the window sees each row start and end.
TEST(ConversionProcess, EachRowStartsTheEngineWithItsArguments) {
  const fs::path scratch = ScratchDir();
  WriteFakeEngine(scratch, kLogEngineCall);
  const fs::path in = scratch / "in";
  // This path is relative to the test's working directory; ours is the absolute folder it must
  // resolve to before the engine gets it.
  const std::string relative = fs::relative(in / "rel.pdf", fs::current_path()).string();
  const fs::path ours = fs::current_path() / fs::path(relative).parent_path();
  struct Case {
    orv::TConversionRow row;
    std::string call;
    int finalStatus;
    const char* why;
  };
  const Case cases[] = {
      {Row(0, in / "a.pdf"), "-i " + (in / "a.pdf").string() + "|-o " + (in / "a.doc").string() + "|-p ----------|",
       4, "no password: the marker and the even statuses; the document beside the PDF"},
      {Row(1, in / "b.PDF", "  se cret  "), "-i " + (in / "b.PDF").string() + "|-o " + (in / "b.doc").string() + "|-p -|",
       5, "a password, trimmed, through standard input; the odd statuses"},
      {Row(2, in / "c.pdf", "----------"), "-i " + (in / "c.pdf").string() + "|-o " + (in / "c.doc").string() + "|-p -|",
       5, "a typed password spelled like the marker stays a password"},
      {Row(3, in / "d.pdf", "", " 1, 3-4 "),
       "-i " + (in / "d.pdf").string() + "|-o " + (in / "d.doc").string() + "|-p ----------|-r 1, 3-4|", 4,
       "a page range, trimmed"},
      {Row(4, in / "e.pdf", " \t", "  "), "-i " + (in / "e.pdf").string() + "|-o " + (in / "e.doc").string() + "|-p ----------|",
       4, "blank password and range count as none: no -r at all"},
      {Row(5, in / "it's & 100% $(x).pdf"),
       "-i " + (in / "it's & 100% $(x).pdf").string() + "|-o " + (in / "it's & 100% $(x).doc").string() + "|-p ----------|",
       4, "shell characters reach the engine intact"},
      {Row(6, relative), "-i " + (ours / "rel.pdf").string() + "|-o " + (ours / "rel.doc").string() + "|-p ----------|", 4,
       "a relative path names the same file for the engine, which works in its own folder"},
  };
  // What each case's engine read on standard input, in case order. A typed "----------" is sent
  // this way too, so it is never mistaken for the marker.
  const std::string stdinFor[] = {"", "se cret", "----------", "", "", "", ""};
  std::vector<orv::TConversionRow> rows;
  for (const auto& c : cases) rows.push_back(c.row);
  TConversionHostRecorder host;
  RunBatch(host, rows, Options(scratch));

  const std::vector<std::string> calls = EngineCalls(scratch);
  ASSERT_EQ(calls.size(), std::size(cases));
  // The lock reports the total of 7 rows before any row starts.
  std::vector<std::string> expected{"Lock 7"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Every run begins with "startergui", and the batch's default options follow the row's
    // arguments as "-f Formatted" and "-m yes".
    EXPECT_EQ(calls[i], "startergui|" + c.call + "-f Formatted|-m yes|stdin=" + stdinFor[i]) << c.why;
    // started is i + 1 because the progress count is the number of rows started so far, the
    // current one included.
    const auto rowCalls = RowCalls(c.row.index, c.row.path, static_cast<int>(i) + 1, c.finalStatus);
    expected.insert(expected.end(), rowCalls.begin(), rowCalls.end());
  }
  // There is no "Open" line because the output folder is empty here.
  expected.insert(expected.end(), {"Unlock", "Finished"});
  EXPECT_EQ(host.calls, expected);
}

TEST(ConversionProcess, OptionsAndTheOutputFolderReachTheEngine) {
  const fs::path scratch = ScratchDir();
  WriteFakeEngine(scratch, kLogEngineCall);
  // The blanks around the folder are trimmed, so the engine is told to write out/a.doc.
  orv::TConversionOptions options = Options(scratch, "  " + (scratch / "out").string() + " ");
  // These two options become "-f FormattedWithTabs" and "-m no" in the expected call.
  options.formattedWithTabs = true;
  options.includeImages = false;
  TConversionHostRecorder host;
  RunBatch(host, {Row(0, scratch / "in" / "a.pdf")}, options);
  EXPECT_EQ(EngineCalls(scratch),
            std::vector<std::string>{"startergui|-i " + (scratch / "in" / "a.pdf").string() + "|-o " +
                                     (scratch / "out" / "a.doc").string() +
                                     "|-p ----------|-f FormattedWithTabs|-m no|stdin="});
}

// The mended faults: an engine that is missing, crashes or fails silently
// never passes for a success; what an engine prints is its row's failure.
TEST(ConversionProcess, EngineFailuresFailTheirRowWithAText) {
  // "{doc}" is replaced below with the document's path before the texts are compared.
  constexpr char kNoDocument[] = "Not converted: the engine printed nothing, but {doc} is missing or empty.";
  struct Case {
    std::string script;  // empty: no engine at all
    std::string password;
    int status;
    std::string text;  // what the error box quotes after the path; empty: none
    const char* why;
  };
  const Case cases[] = {
      {"echo 'Invalid PDF Document'; exit 1\n", "", 6, "Invalid PDF Document\n", "a message and a failing exit"},
      {"echo 'Odd but ended well'\n", "pw", 7, "Odd but ended well\n", "a message is a failure even with exit 0"},
      {"kill -SEGV $$\n", "", 6, "The conversion engine ended abnormally (signal 11) without a message.", "a crash"},
      {"echo 'half a line'; kill -ABRT $$\n", "", 6, "half a line\n", "a crash after a message shows the message"},
      {"exit 3\n", "pw", 7, "The conversion engine failed (exit code 3) without a message.", "a silent failing exit"},
      {"printf '  \\r\\n\\n\\t'\n", "", 4, "", "blanks and line breaks alone are a success"},
      {"rm \"${3#-o }\"\n", "", 6, kNoDocument, "a silent exit 0 without a document"},
      {": > \"${3#-o }\"\n", "pw", 7, kNoDocument, "a silent exit 0 with an empty document"},
      {"", "", 6, "", "no engine program"},
  };
  for (const auto& c : cases) {
    const fs::path scratch = ScratchDir();
    // An empty script means no engine is written at all, so the process cannot start one.
    if (!c.script.empty()) WriteFakeEngine(scratch, c.script);
    orv::TConversionOptions options = Options(scratch);
    // Stop on error makes a failure show the error box, whose text the failing cases compare.
    options.stopOnError = true;
    const fs::path pdf = scratch / "a.pdf";
    TConversionHostRecorder host;
    RunBatch(host, {Row(0, pdf, c.password)}, options);
    EXPECT_EQ(host.status[0], c.status) << c.why;
    if (c.status >= 6) {
      ASSERT_EQ(host.errors.size(), 1u) << c.why;
      std::string expected =
          c.script.empty() ? "The conversion engine could not be started: " + (scratch / "QuenzorEngine.bin").string()
                           : c.text;
      // 5 is the length of "{doc}".
      if (const size_t doc = expected.find("{doc}"); doc != std::string::npos)
        expected.replace(doc, 5, (scratch / "a.doc").string());
      // The box puts the PDF's path and a blank line before the reason; the row's reason is the
      // same text without that head.
      EXPECT_EQ(host.errors[0], pdf.string() + "\r\n\r\n" + expected) << c.why;
      EXPECT_EQ(host.reasons[0], expected) << c.why << ": the row keeps its reason";
    } else {
      EXPECT_TRUE(host.errors.empty()) << c.why;
    }
  }
}

// "Stop on error" ends the batch at the failing row; without it the batch
// goes on and the output folder opens at the end.
TEST(ConversionProcess, StopOnErrorEndsTheBatchAtTheFailingRow) {
  const fs::path scratch = ScratchDir();
  // The engine logs every run and prints "Damaged file" for the row whose "-i" argument names
  // bad.pdf, so only that row fails.
  WriteFakeEngine(scratch, std::string(kLogEngineCall) + "case \"$2\" in *bad*) echo 'Damaged file'; esac\n");
  const fs::path out = scratch / "out";
  const std::vector<orv::TConversionRow> rows = {Row(0, scratch / "good1.pdf"), Row(1, scratch / "bad.pdf"),
                                                 Row(2, scratch / "good2.pdf")};
  for (bool stopOnError : {true, false}) {
    // Each pass clears the log so that its run count stands alone.
    fs::remove(scratch / "calls.log");
    orv::TConversionOptions options = Options(scratch, out.string());
    options.stopOnError = stopOnError;
    options.openOutputFolder = true;
    TConversionHostRecorder host;
    RunBatch(host, rows, options);
    const auto row0 = RowCalls(0, rows[0].path, 1, 4);
    const auto row1 = RowCalls(1, rows[1].path, 2, 6);
    if (stopOnError) {
      // With Stop on error, the box follows the failing row, and the batch unlocks without running
      // the third row or opening the folder.
      EXPECT_EQ(host.calls, Concat({{"Lock 3"}, row0, row1, {"Error", "Unlock", "Finished"}}));
      EXPECT_EQ(host.errors, std::vector<std::string>{rows[1].path + "\r\n\r\nDamaged file\n"});
      EXPECT_EQ(EngineCalls(scratch).size(), 2u) << "the third row never started";
    } else {
      // Without Stop on error, the third row runs and the folder opens after the unlock, before
      // Finished.
      EXPECT_EQ(host.calls, Concat({{"Lock 3"}, row0, row1, RowCalls(2, rows[2].path, 3, 4),
                                    {"Unlock", "Open " + out.string(), "Finished"}}));
      EXPECT_TRUE(host.errors.empty());
    }
  }
}

// Stop during the third of five rows: the third is finished, the fourth and
// fifth keep their waiting state and checks, and the folder is not opened.
TEST(ConversionProcess, StopFinishesTheCurrentRowAndLeavesTheRest) {
  const fs::path scratch = ScratchDir();
  // The third row's engine waits until the test has pressed Stop.
  WriteFakeEngine(scratch, std::string("case \"$2\" in *3.pdf) while [ ! -e go ]; do sleep 0.02; done; esac\n") +
                               kLogEngineCall);
  std::vector<orv::TConversionRow> rows;
  for (int i = 0; i < 5; ++i) rows.push_back(Row(i, scratch / (std::to_string(i + 1) + ".pdf")));
  orv::TConversionOptions options = Options(scratch, scratch.string());
  options.openOutputFolder = true;
  TConversionHostRecorder host;
  QObject window;
  std::unique_ptr<orv::TConversionProcess> process;
  host.onCall = [&](const std::string& line) {
    // The hook runs inside host calls; by "Unlock" the process must already report itself stopped.
    if (line == "Unlock") {
      EXPECT_FALSE(process->Running()) << "the run's end reached the window";
    }
    if (line != "Progress 3") return;
    EXPECT_TRUE(process->Running());
    // Stop comes before the engine is let go, so it is pressed while the third row is under way;
    // rows four and five never start.
    process->Stop();
    WriteFile(scratch / "go", "");
  };
  process = StartBatch(window, host, rows, options);
  ASSERT_TRUE(PumpEventsUntil([&] { return host.finished; }));
  EXPECT_EQ(host.calls, Concat({{"Lock 5"}, RowCalls(0, rows[0].path, 1, 4), RowCalls(1, rows[1].path, 2, 4),
                                RowCalls(2, rows[2].path, 3, 4), {"Unlock", "Finished"}}));
  // Rows 3 and 4 keep their checks, and three engine runs show that neither of them started.
  EXPECT_EQ(host.unchecked, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(EngineCalls(scratch).size(), 3u);
}

TEST(ConversionProcess, OutputFolderOpensOnlyWhenSetAndAskedFor) {
  const fs::path scratch = ScratchDir();
  // An empty script means the engine only writes its document and succeeds.
  WriteFakeEngine(scratch, "");
  struct Case {
    std::string folder;
    bool open;
    std::vector<std::string> opened;
    const char* why;
  };
  // The folder opens only when it is non-blank and asked for, and it is opened trimmed.
  const Case cases[] = {
      {scratch.string(), true, {scratch.string()}, "a folder and Open checked"},
      {" " + scratch.string() + " ", true, {scratch.string()}, "the folder is trimmed"},
      {scratch.string(), false, {}, "Open not checked"},
      {"", true, {}, "no folder: documents lie beside their PDFs"},
      {"  ", true, {}, "a blank folder is none"},
  };
  for (const auto& c : cases) {
    orv::TConversionOptions options = Options(scratch, c.folder);
    options.openOutputFolder = c.open;
    TConversionHostRecorder host;
    RunBatch(host, {Row(0, scratch / "a.pdf")}, options);
    EXPECT_EQ(host.openedFolders, c.opened) << c.why;
  }
}

// Two checked rows that would write one document: the later row fails
// instead of replacing the earlier one's result. A row that failed wrote
// nothing, so the name stays free.
TEST(ConversionProcess, SameDocumentFromTwoRowsFailsTheLaterRow) {
  const fs::path scratch = ScratchDir();
  WriteFakeEngine(scratch, std::string(kLogEngineCall) + "case \"$2\" in *broken*) echo 'Damaged file'; esac\n");
  const fs::path out = scratch / "out";
  struct Case {
    std::vector<fs::path> pdfs;
    std::string folder;
    std::vector<int> statuses;
    size_t engineRuns;
    const char* why;
  };
  const Case cases[] = {
      {{scratch / "a" / "x.pdf", scratch / "b" / "x.pdf"}, out.string(), {4, 6}, 1, "one name, one output folder"},
      {{scratch / "a" / "x.pdf", scratch / "a" / "x.PDF"}, "", {4, 6}, 1, "names that differ in the extension's case"},
      {{scratch / "a" / "x.pdf", scratch / "a" / "." / "x.pdf"}, "", {4, 6}, 1, "one file listed twice"},
      {{scratch / "broken" / "x.pdf", scratch / "b" / "x.pdf"}, out.string(), {6, 4}, 2, "the first row failed"},
      {{scratch / "a" / "x.pdf", scratch / "b" / "x.pdf"}, "", {4, 4}, 2, "each beside its own PDF"},
  };
  for (const auto& c : cases) {
    // The log is cleared for each case so that the run count belongs to that case alone.
    fs::remove(scratch / "calls.log");
    TConversionHostRecorder host;
    RunBatch(host, {Row(0, c.pdfs[0]), Row(1, c.pdfs[1])}, Options(scratch, c.folder));
    EXPECT_EQ(host.status[0], c.statuses[0]) << c.why;
    EXPECT_EQ(host.status[1], c.statuses[1]) << c.why;
    EXPECT_EQ(EngineCalls(scratch).size(), c.engineRuns) << c.why;
  }
  // Stop on error is set again here only to read the clash's text in the error box.
  orv::TConversionOptions options = Options(scratch, out.string());
  options.stopOnError = true;
  TConversionHostRecorder host;
  RunBatch(host, {Row(0, scratch / "a" / "x.pdf"), Row(1, scratch / "b" / "x.pdf")}, options);
  EXPECT_EQ(host.errors, std::vector<std::string>{(scratch / "b" / "x.pdf").string() + "\r\n\r\nNot converted: " +
                                                  (out / "x.doc").string() + " was already written from " +
                                                  (scratch / "a" / "x.pdf").string() + " in this batch."});
}

// The first row's engine runs until the test lets it go, which it does only
// once the process is being destroyed: however slow the machine, destroying
// meets that row under way.
TEST(ConversionProcess, DestroyingFinishesTheCurrentRowAndDropsWhatItPosted) {
  const fs::path scratch = ScratchDir();
  // The engine logs its start, then waits for a "go" file.
  WriteFakeEngine(scratch, std::string(kLogEngineCall) + "while [ ! -e go ]; do sleep 0.02; done\n");
  TConversionHostRecorder host;
  {
    QObject window;
    auto process = StartBatch(window, host, {Row(0, scratch / "a.pdf"), Row(1, scratch / "b.pdf")},
                              Options(scratch));
    // Waited for without serving the window: what the run posts stays queued.
    for (int i = 0; i < 1000 && EngineCalls(scratch).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (EngineCalls(scratch).size() != 1) {
      // Writing "go" lets the pending engine end, so destroying the process on the way out can
      // finish.
      WriteFile(scratch / "go", "");  // so that destroying ends
      FAIL() << "the first row's engine never ran";
    }
    std::atomic<bool> destroying{false};
    // The release thread writes "go" only after destroying is set, just before reset begins, so
    // the first row's engine is still waiting when destruction starts.
    std::thread release([&] {
      while (!destroying) std::this_thread::yield();
      WriteFile(scratch / "go", "");
    });
    destroying = true;
    // Destruction waits for the current row's engine and starts no further row.
    process.reset();
    release.join();
    EXPECT_EQ(EngineCalls(scratch).size(), 1u) << "the run stopped after the row it was converting";
    // Pumping events now would deliver anything the run had posted, and the recorder must still be
    // empty afterwards.
    PumpEventsFor(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(host.calls.empty()) << "no call reaches the window after the process is gone";
}

}  // namespace
}  // namespace orvtest
