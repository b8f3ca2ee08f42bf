#include "ConversionProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <functional>
#include <iterator>

#include "ForeignNames.h"
#include "PdfFixture.h"
#include "QtTestApp.h"
#include "TestPaths.h"

namespace orvtest {
namespace {

namespace fs = std::filesystem;

// What the process posted, and whether it all arrived on the window's thread.
struct TPosted {
  std::vector<int> pages;
  int stopped = 0;
  int writing = 0;
  // Runs when the document is being written, as a Stop answered then would.
  std::function<void()> whileWriting;
  std::optional<orv::TConversionOutcome> outcome;
  bool offUiThread = false;
};

orv::TConversionJob Job(const fs::path& input, const fs::path& output, const char* pageRange = "") {
  orv::TConversionJob job;
  job.inputFile = input.string();
  job.outputFile = output.string();
  job.pageRange = pageRange;
  return job;
}

// Thirty pages of which the converter leaves out page 12, damaged.
fs::path WriteOneBadPageOfThirty(const fs::path& scratch) {
  const fs::path input = scratch / "one-bad-page.pdf";
  for (const TextFixture& f : FlawsOtherReadersReadPast())
    if (f.name == "unreachable-contents-of-thirty") WriteFile(input, f.pdf);
  return input;
}

std::unique_ptr<orv::TConversionProcess> MakeProcess(QObject& window, orv::TConversionJob job, TPosted& posted,
                                                     orv::TConversionProcess::TPageEnded pageEnded = {}) {
  auto note = [&posted] {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) posted.offUiThread = true;
  };
  orv::TConversionProcess::TCallbacks callbacks{
      [&posted, note](int pages) {
        note();
        posted.pages.push_back(pages);
      },
      [&posted, note] {
        note();
        ++posted.stopped;
      },
      [&posted, note] {
        note();
        ++posted.writing;
        if (posted.whileWriting) posted.whileWriting();
      },
      [&posted, note](const orv::TConversionOutcome& outcome) {
        note();
        posted.outcome = outcome;
      },
  };
  return std::make_unique<orv::TConversionProcess>(&window, std::move(job), std::move(callbacks),
                                                   std::move(pageEnded));
}

TEST(ConversionProcess, FailuresEndTheRunWithTheirMessage) {
  fs::path scratch = ScratchDir();
  WriteFile(scratch / "text.pdf", "no PDF at all\n");
  struct Case {
    fs::path input;
    const char* why;
  };
  const Case cases[] = {
      {scratch / "missing.pdf", "a file that is not there"},
      {scratch / "text.pdf", "a file that is no PDF"},
  };
  for (const auto& c : cases) {
    QObject window;
    TPosted posted;
    auto process = MakeProcess(window, Job(c.input, scratch / "out.doc"), posted);
    process->Start();
    ASSERT_TRUE(PumpEventsUntil([&] { return posted.outcome.has_value(); })) << c.why;
    EXPECT_TRUE(posted.outcome->failed) << c.why;
    EXPECT_FALSE(posted.outcome->errorText.empty()) << c.why;
    EXPECT_TRUE(posted.pages.empty()) << c.why;
    EXPECT_FALSE(posted.offUiThread) << c.why;
    EXPECT_FALSE(process->Terminate()) << c.why << ": a failed run has nothing left to stop";
  }
}

// The converter's message about a document it cannot write names it as the
// file system has it, whatever its script: the window shows it as it comes.
TEST(ConversionProcess, FailureNamingTheDocumentShowsItsNameInAnyScript) {
  const fs::path scratch = ScratchDir();
  WriteFile(scratch / "in.pdf", MakeSimplePdf(""));
  for (const TForeignName& foreign : kForeignNames) {
    // The folder is not there: as root a folder without write permission is written all the same.
    const fs::path output = scratch / foreign.name / (std::string(foreign.file) + ".doc");
    QObject window;
    TPosted posted;
    auto process = MakeProcess(window, Job(scratch / "in.pdf", output), posted);
    process->Start();
    ASSERT_TRUE(PumpEventsUntil([&] { return posted.outcome.has_value(); })) << foreign.script;
    ASSERT_TRUE(posted.outcome->failed) << foreign.script;
    const std::string& text = posted.outcome->errorText;
    EXPECT_TRUE(text.starts_with("Cannot create file")) << foreign.script << ": " << text;
    EXPECT_TRUE(ShowsName(text, output.string())) << foreign.script << ": " << text;
  }
}

// A stopped run ends at the converter's next event and leaves the document
// that was there as it was, with no new one beside it; once ended, a run
// has nothing left to stop.
TEST(ConversionProcess, CountsStartedPagesAndAfterTerminateReportsTheStopOnceAndWritesNothing) {
  fs::path scratch = ScratchDir();
  fs::path input = CorpusDir() / "pdflatex-4-pages.pdf";
  if (!fs::exists(input)) GTEST_SKIP() << "corpus missing";
  struct Case {
    bool terminate;
    std::vector<int> pages;
    int stopped;
  };
  for (const Case& c : {Case{false, {4, 4, 4, 4}, 0}, Case{true, {}, 1}}) {
    const fs::path folder = scratch / (c.terminate ? "stopped" : "whole");
    fs::create_directories(folder);
    WriteFile(folder / "out.doc", "old");
    QObject window;
    TPosted posted;
    auto process = MakeProcess(window, Job(input, folder / "out.doc"), posted);
    if (c.terminate) {
      EXPECT_TRUE(process->Terminate());
    }
    process->Start();
    ASSERT_TRUE(PumpEventsUntil([&] { return posted.outcome.has_value(); }, std::chrono::minutes(1)));
    EXPECT_FALSE(posted.outcome->failed) << posted.outcome->errorText;
    EXPECT_EQ(posted.outcome->stopped, c.terminate);
    EXPECT_EQ(posted.pages, c.pages);
    EXPECT_EQ(posted.stopped, c.stopped);
    const std::string written = ReadFile(folder / "out.doc");
    EXPECT_EQ(written == "old", c.terminate) << "a stopped run keeps the old document";
    EXPECT_EQ(written.starts_with("{\\rtf"), !c.terminate);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no new file beside it";
    if (!c.terminate) {
      EXPECT_FALSE(process->Terminate()) << "after its end a run has nothing to stop";
    }
  }
}

// The range holds a damaged page, which the converter leaves out: the run
// is past its pages when the converter says so, not when it has counted
// every page of the range. A Stop then has nothing to stop, and the document
// replaces the old one as a finished run's does.
TEST(ConversionProcess, AStopWhileTheDocumentIsWrittenHasNothingToStop) {
  const fs::path scratch = ScratchDir();
  const fs::path input = WriteOneBadPageOfThirty(scratch);
  struct Case {
    const char* range;
    size_t pagesStarted;
    const char* why;
  };
  const Case cases[] = {
      {"11-12", 1, "the damaged page 12 ends the range"},
      {"12-13", 1, "the damaged page 12 opens the range"},
      {"11-13", 2, "the damaged page 12 in the middle"},
  };
  for (const Case& c : cases) {
    WriteFile(scratch / "out.doc", "old");
    QObject window;
    TPosted posted;
    auto process = MakeProcess(window, Job(input, scratch / "out.doc", c.range), posted);
    bool terminated = true;
    posted.whileWriting = [&] { terminated = process->Terminate(); };
    process->Start();
    ASSERT_TRUE(PumpEventsUntil([&] { return posted.outcome.has_value(); }, std::chrono::minutes(1))) << c.why;
    EXPECT_EQ(posted.writing, 1) << c.why;
    EXPECT_FALSE(terminated) << c.why << ": a Stop while the document is written stops nothing";
    EXPECT_FALSE(posted.outcome->stopped) << c.why;
    EXPECT_FALSE(posted.outcome->failed) << c.why << ": " << posted.outcome->errorText;
    EXPECT_EQ(posted.stopped, 0) << c.why;
    EXPECT_EQ(posted.pages.size(), c.pagesStarted) << c.why;
    EXPECT_TRUE(ReadFile(scratch / "out.doc").starts_with("{\\rtf")) << c.why;
  }
}

// A Stop taken after the converter ended its last page, before it ended
// its pages, still stops the run: the converter says next that it has ended
// its pages, and the run ends there with the old document as it was.
TEST(ConversionProcess, AStopAfterTheLastPageEndedWritesNothing) {
  const fs::path scratch = ScratchDir();
  const fs::path input = WriteOneBadPageOfThirty(scratch);
  struct Case {
    const char* range;
    int lastPage;
    const char* why;
  };
  const Case cases[] = {
      {"11", 11, "a range of one page"},
      {"10-11", 11, "the second of two pages"},
      {"11-12", 11, "the damaged page 12 left out after page 11"},
  };
  for (const Case& c : cases) {
    const fs::path folder = scratch / c.range;
    fs::create_directories(folder);
    WriteFile(folder / "out.doc", "old");
    QObject window;
    TPosted posted;
    std::unique_ptr<orv::TConversionProcess> process;
    bool terminated = false;
    process = MakeProcess(window, Job(input, folder / "out.doc", c.range), posted, [&](int pageNumber) {
      if (pageNumber == c.lastPage) terminated = process->Terminate();
    });
    process->Start();
    ASSERT_TRUE(PumpEventsUntil([&] { return posted.outcome.has_value(); }, std::chrono::minutes(1))) << c.why;
    EXPECT_TRUE(terminated) << c.why << ": the run was still converting its pages";
    EXPECT_TRUE(posted.outcome->stopped) << c.why;
    EXPECT_FALSE(posted.outcome->failed) << c.why << ": " << posted.outcome->errorText;
    EXPECT_EQ(posted.stopped, 1) << c.why;
    EXPECT_EQ(posted.writing, 0) << c.why;
    EXPECT_EQ(ReadFile(folder / "out.doc"), "old") << c.why << ": a stopped run keeps the old document";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << c.why << ": no new file beside it";
  }
}

TEST(ConversionProcess, DestroyingWaitsForTheRunAndDropsWhatItPosted) {
  fs::path scratch = ScratchDir();
  fs::path input = SourceDir() / "samples" / "sample.pdf";
  TPosted posted;
  {
    QObject window;
    auto process = MakeProcess(window, Job(input, scratch / "out.doc"), posted);
    process->Start();
    process.reset();
    EXPECT_TRUE(fs::exists(scratch / "out.doc"));
  }
  PumpEventsFor(std::chrono::milliseconds(50));
  EXPECT_FALSE(posted.outcome.has_value()) << "the window that was to receive it is gone";
}

}  // namespace
}  // namespace orvtest
