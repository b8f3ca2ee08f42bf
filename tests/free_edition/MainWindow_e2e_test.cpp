/*
 * Drives the main window end to end against real PDF files, some made or altered with the qpdf
 * command-line tool. It covers input and output choice, page counting, password prompts,
 * conversion progress, stopping, replacing existing documents and update-check answers from a
 * local HTTP server. It also runs the built program as a separate process. MainWindowE2E inherits
 * the scripted dialogs and the shell recorder from WindowTest. Tests queue dialogs.passwords or
 * dialogs.answers before the action that will ask, then inspect dialogs.boxes and shell.opened.
 * ProgramE2E adds environment settings that last for the fixture's life, giving each spawned
 * program a private runtime folder, the offscreen Qt platform and the host from
 * RefusedHostAndPort.
 */
#include "MainWindow.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QCheckBox>
#include <iterator>
#include <random>
#include <regex>

#include "InstanceLock.h"
#include "LocalHttpServer.h"
#include "PeerRequirement.h"
#include "QtTestApp.h"
#include "Subprocess.h"
#include "TestPaths.h"
#include "WindowFixture.h"

namespace orvtest {
namespace {

namespace fs = std::filesystem;
using orv::TBoxAnswer;
using orv::TBoxButtons;
using orv::TBoxKind;
using orv::TMainForm;

// A four-page file; tests expect its page count to show as "4".
constexpr char kMultiPage[] = "pdflatex-4-pages.pdf";
constexpr char kWithImages[] = "pdflatex-image.pdf";

// A corpus file copied into the scratch folder, where the output may go.
fs::path CorpusCopy(const fs::path& scratch, const char* name) {
  fs::path copy = scratch / name;
  // Overwriting lets a test copy a corpus file into a scratch folder that already holds one of
  // that name.
  fs::copy_file(CorpusDir() / name, copy, fs::copy_options::overwrite_existing);
  return copy;
}

fs::path Encrypt(const fs::path& source, const fs::path& target, const std::string& userPassword) {
  // The user password is the given one and the owner password is "owner". A 128-bit key with
  // --use-aes=n gives RC4, the kind the information tool reads (compare the AES case below). qpdf
  // needs --allow-weak-crypto to write it.
  auto result = orvtest::Run({"qpdf", "--allow-weak-crypto", "--encrypt", userPassword, "owner", "128",
                              "--use-aes=n", "--", source.string(), target.string()});
  // EXPECT rather than ASSERT, since this helper returns a value; a failed encryption is reported
  // and the test goes on.
  EXPECT_EQ(result.exitCode, 0) << "qpdf could not encrypt " << source;
  return target;
}

size_t CountPictures(const std::string& rtf) {
  size_t count = 0;
  // Counts each {\sn pib} shape-property group in the RTF text, resuming the search one character
  // past the last match; the images-off test expects zero.
  for (size_t at = rtf.find("{\\sn pib}"); at != std::string::npos; at = rtf.find("{\\sn pib}", at + 1)) ++count;
  return count;
}

// The four-page corpus file 250 times over: a run of it is far from its last
// page when a Stop follows its Start at once, however busy the machine.
fs::path ThousandPages(const fs::path& target) {
  fs::create_directories(target.parent_path());
  std::vector<std::string> merge = {"qpdf", "--empty", "--pages"};
  // 250 copies of the four-page file give 1000 pages in one PDF.
  for (int i = 0; i < 250; ++i) merge.push_back((CorpusDir() / kMultiPage).string());
  merge.insert(merge.end(), {"--", target.string()});
  EXPECT_EQ(orvtest::Run(merge).exitCode, 0);
  return target;
}

// What the gauge showed at each change, and how the window looked then.
struct TGaugeStep {
  // Gauge value and maximum at the moment of the change.
  int value;
  int maximum;
  // Whether the input edit was enabled and what the Start button said at that change.
  bool inputEnabled;
  std::string startCaption;
};

class MainWindowE2E : public WindowTest {
 protected:
  void SetUp() override {
    if (!HaveTool("qpdf")) GTEST_SKIP() << "qpdf not installed";
    if (!fs::exists(CorpusDir() / kMultiPage)) GTEST_SKIP() << "corpus missing";
  }

  void RecordGauge(TMainForm& window) {
    auto* gauge = Find<QProgressBar>(window, "sGaugeProcess");
    auto* input = Find<QLineEdit>(window, "sFilenameEditInput");
    auto* start = Find<QPushButton>(window, "sBitBtnStart");
    // The gauge is the connection's context, so the lambda goes away with the window. Every
    // valueChanged appends a step, including resets to 0.
    QObject::connect(gauge, &QProgressBar::valueChanged, gauge, [=, this](int value) {
      gauge_.push_back({value, gauge->maximum(), input->isEnabled(), start->text().toStdString()});
    });
  }

  // Chooses input and output, starts and waits for the end.
  void Convert(TMainForm& window, const fs::path& pdf, const fs::path& doc) {
    ChooseInput(window, dialogs, pdf);
    ChooseOutput(window, dialogs, doc);
    Find<QPushButton>(window, "sBitBtnStart")->click();
    // ASSERT in a void helper ends only this helper; the calling test keeps running after a
    // failure here.
    ASSERT_TRUE(WaitForConversionEnd(window));
  }

  std::vector<TGaugeStep> gauge_;
};

TEST_F(MainWindowE2E, PageCountOfACorpusFileAndTheAutomaticOutputName) {
  fs::path pdf = CorpusCopy(scratch, kMultiPage);
  auto window = MakeWindow();
  ChooseInput(*window, dialogs, pdf);
  // The output name is the input's path with .pdf replaced by .doc, set because automatic output
  // naming starts checked.
  EXPECT_EQ(Text(*window, "sEditPageCount"), "4");
  EXPECT_EQ(Text(*window, "sFilenameEditOutput"), (scratch / "pdflatex-4-pages.doc").string());
  EXPECT_EQ(Find<QLineEdit>(*window, "sFilenameEditInput")->toolTip().toStdString(), pdf.string());
  EXPECT_TRUE(dialogs.boxes.empty());

  // Without "Auto Set Output Document" the output keeps its text.
  Find<QAction>(*window, "AutoSetOutputFolder")->trigger();
  ChooseOutput(*window, dialogs, scratch / "kept.doc");
  ChooseInput(*window, dialogs, CorpusCopy(scratch, kWithImages));
  EXPECT_EQ(Text(*window, "sFilenameEditOutput"), (scratch / "kept.doc").string());
}

TEST_F(MainWindowE2E, PasswordLoopThenConversionWithTheAcceptedPassword) {
  fs::path pdf = Encrypt(SourceDir() / "samples" / "sample.pdf", scratch / "locked.pdf", "user");
  auto window = MakeWindow();
  // Consumed in order: the first prompt gets "wrong", the second gets "user".
  dialogs.passwords = {std::string("wrong"), std::string("user")};
  ChooseInput(*window, dialogs, pdf);
  // No error box before the first prompt; one after the wrong password.
  EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"open", "password", "box", "password"}));
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Wrong password, please try it again!"});
  // The sample has one page once it could be opened.
  EXPECT_EQ(Text(*window, "sEditPageCount"), "1");

  Find<QPushButton>(*window, "sBitBtnStart")->click();
  ASSERT_TRUE(WaitForConversionEnd(*window));
  // The output name follows the input, locked.pdf becoming locked.doc, and it is opened after the
  // run because that option is on by default here.
  EXPECT_EQ(shell.opened, std::vector<std::string>{(scratch / "locked.doc").string()});
  EXPECT_TRUE(ReadFile(scratch / "locked.doc").starts_with("{\\rtf"));
  // The one box is still the wrong-password error; the conversion adds none.
  EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(MainWindowE2E, CancelledPasswordPromptEmptiesTheInput) {
  fs::path pdf = Encrypt(SourceDir() / "samples" / "sample.pdf", scratch / "locked.pdf", "user");
  auto window = MakeWindow();
  Find<QLineEdit>(*window, "sEditPageRange")->setText("1");
  // A nullopt answer cancels the password prompt.
  dialogs.passwords = {std::nullopt};
  ChooseInput(*window, dialogs, pdf);
  EXPECT_EQ(Text(*window, "sFilenameEditInput"), "");
  EXPECT_EQ(Text(*window, "sEditPageRange"), "");
  EXPECT_EQ(Find<QLineEdit>(*window, "sFilenameEditInput")->toolTip(), "Click here to select input PDF file");
}

// Bytes that are no PDF, from a fixed seed.
std::string RandomBytes(size_t count) {
  // A fixed seed gives the same bytes on every run, so a failure can be reproduced.
  std::mt19937 generator(68);
  std::string bytes(count, '\0');
  // Keeps the low eight bits of each 32-bit draw.
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// The window shows the information tool's own line where the user can act on
// it (an encryption the tool cannot read) and calls any other file it cannot
// read damaged, never quoting the reader's inner reason.
TEST_F(MainWindowE2E, UnreadableInputShowsTheToolsOwnReason) {
  const fs::path aes = scratch / "aes.pdf";
  const fs::path sample = SourceDir() / "samples" / "sample.pdf";
  // An empty user password with a 256-bit key gives AES encryption, which the expected message
  // says the tool cannot read.
  ASSERT_EQ(orvtest::Run({"qpdf", "--encrypt", "", "owner", "256", "--", sample.string(), aes.string()}).exitCode, 0);
  WriteFile(scratch / "garbage.pdf", RandomBytes(4096));
  // A valid header followed by noise, so the file looks like a PDF only at its start.
  WriteFile(scratch / "header-only.pdf", "%PDF-1.7\n" + RandomBytes(512));
  const std::string sampleText = ReadFile(sample);
  // The first half of a valid file, with its end and cross-reference part cut off.
  WriteFile(scratch / "cut.pdf", sampleText.substr(0, sampleText.size() / 2));
  const char* const damaged = "Couldn't read PDF header info!\r\nProbably this file is damaged!";
  struct Case {
    fs::path pdf;
    const char* shown;
  };
  const Case cases[] = {
      {aes, "Error: Unsupported encryption method: only the RC4 standard security handler is supported"},
      {scratch / "gone.pdf", damaged},
      {scratch / "garbage.pdf", damaged},
      {scratch / "header-only.pdf", damaged},
      {scratch / "cut.pdf", damaged},
  };
  auto window = MakeWindow();
  for (const Case& c : cases) {
    // Cleared per case, so each case is judged by its own single box.
    dialogs.boxes.clear();
    ChooseInput(*window, dialogs, c.pdf);
    ASSERT_EQ(dialogs.boxes.size(), 1u) << c.pdf;
    EXPECT_EQ(dialogs.boxes[0].text, c.shown) << c.pdf;
    EXPECT_EQ(dialogs.boxes[0].kind, TBoxKind::Warning) << c.pdf;
    EXPECT_EQ(Text(*window, "sFilenameEditInput"), "") << c.pdf;
    EXPECT_EQ(Text(*window, "sEditPageCount"), "") << c.pdf;
  }
}

TEST_F(MainWindowE2E, ConversionLocksTheWindowCountsPagesAndOpensTheResult) {
  fs::path pdf = CorpusCopy(scratch, kMultiPage);
  auto window = MakeWindow();
  RecordGauge(*window);
  ChooseInput(*window, dialogs, pdf);
  // The surrounding spaces must be tolerated. The range 2-3 covers two pages, so the gauge maximum
  // is expected to be 2.
  Find<QLineEdit>(*window, "sEditPageRange")->setText("  2-3 ");
  Find<QPushButton>(*window, "sBitBtnStart")->click();
  // Checked right after the click and before waiting, while the run is under way.
  EXPECT_FALSE(Find<QLineEdit>(*window, "sFilenameEditInput")->isEnabled());
  EXPECT_FALSE(Find<QAction>(*window, "InputPDF")->isEnabled()) << "Ctrl+I must not work while converting";
  ASSERT_TRUE(WaitForConversionEnd(*window));

  std::vector<TGaugeStep> counted;
  // Zero-valued steps are the start and the reset; only page steps are kept.
  for (const auto& step : gauge_)
    if (step.value > 0) counted.push_back(step);
  ASSERT_EQ(counted.size(), 2u) << "one step per page in the range";
  for (const auto& step : counted) {
    EXPECT_EQ(step.maximum, 2);
    EXPECT_FALSE(step.inputEnabled);
    EXPECT_EQ(step.startCaption, "Stop Conversion");
  }
  EXPECT_EQ(counted.back().value, 2);

  auto* gauge = Find<QProgressBar>(*window, "sGaugeProcess");
  // After the end the gauge is back at 0 with its text hidden.
  EXPECT_EQ(gauge->value(), 0);
  EXPECT_FALSE(gauge->isTextVisible());
  EXPECT_TRUE(Find<QLineEdit>(*window, "sFilenameEditInput")->isEnabled());
  EXPECT_EQ(Find<QPushButton>(*window, "sBitBtnStart")->text(), "Start Conversion");
  EXPECT_EQ(shell.opened, std::vector<std::string>{(scratch / "pdflatex-4-pages.doc").string()});
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(ReadFile(scratch / "pdflatex-4-pages.doc").starts_with("{\\rtf"));
}

TEST_F(MainWindowE2E, IncludeImagesOffLeavesThePicturesOut) {
  fs::path pdf = CorpusCopy(scratch, kWithImages);
  auto window = MakeWindow();
  // With Open After Conversion off, neither run may open its result.
  Find<QCheckBox>(*window, "sCheckBoxOpenAfter")->setChecked(false);
  Convert(*window, pdf, scratch / "with.doc");
  // Same input with images turned off, written to a second document so the two can be compared.
  Find<QCheckBox>(*window, "sCheckBoxIncludeImages")->setChecked(false);
  Convert(*window, pdf, scratch / "without.doc");

  EXPECT_GT(CountPictures(ReadFile(scratch / "with.doc")), 0u);
  EXPECT_EQ(CountPictures(ReadFile(scratch / "without.doc")), 0u);
  EXPECT_TRUE(shell.opened.empty()) << "Open After Conversion was off";
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(MainWindowE2E, SecondClickOnStartAsksToStop) {
  struct Case {
    TBoxAnswer answer;
    bool stopped;
    const char* why;
  };
  const Case cases[] = {
      {TBoxAnswer::No, false, "No changes nothing: the run goes on and its result opens"},
      {TBoxAnswer::Yes, true, "Yes: Start stays off until the stopped run ends, whose result is not opened"},
  };
  const fs::path four = CorpusCopy(scratch, kMultiPage);
  const fs::path thousand = ThousandPages(scratch / "thousand" / kMultiPage);
  for (const auto& c : cases) {
    // Both recorders are reset so each case counts only its own boxes and opened files.
    dialogs = {};
    shell = {};
    // A run that is stopped must not be near its end when Stop comes.
    const fs::path pdf = c.stopped ? thousand : four;
    // Removing an earlier result means the first click asks no replace question.
    fs::remove(pdf.parent_path() / "pdflatex-4-pages.doc");
    auto window = MakeWindow();
    auto* start = Find<QPushButton>(*window, "sBitBtnStart");
    ChooseInput(*window, dialogs, pdf);
    start->click();
    // Queued only now, so the answer goes to the Stop question of the second click.
    dialogs.answers = {c.answer};
    start->click();  // at once: the run cannot have reported anything yet
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Are you sure you want to cancel the conversion?"}) << c.why;
    EXPECT_TRUE(window->ConversionUnderWay()) << c.why;
    // After No, Start stays enabled. After Yes, it stays disabled until the stopped run has ended.
    EXPECT_EQ(start->isEnabled(), !c.stopped) << c.why;
    EXPECT_FALSE(Find<QAction>(*window, "StartConversion1")->isEnabled()) << c.why;
    if (c.stopped) {
      // The button is disabled, so the slot is called directly; it must show nothing while the
      // stopped run ends.
      window->sBitBtnStartClick();
      EXPECT_EQ(dialogs.boxes.size(), 1u) << "Start does nothing while the stopped run ends";
    }

    ASSERT_TRUE(WaitForConversionEnd(*window)) << c.why;
    EXPECT_TRUE(start->isEnabled()) << c.why;
    EXPECT_EQ(start->text(), "Start Conversion") << c.why;
    EXPECT_TRUE(Find<QLineEdit>(*window, "sFilenameEditInput")->isEnabled()) << c.why;
    EXPECT_EQ(shell.opened.size(), c.stopped ? 0u : 1u) << c.why;
    // The single box in both cases is the Stop question.
    EXPECT_EQ(dialogs.boxes.size(), 1u) << c.why;
  }
}

// Yes to replacing the document, then Stop and Yes while the conversion
// runs: the document that was there stays as it was, and the new one is
// left nowhere.
TEST_F(MainWindowE2E, StoppedConversionLeavesTheExistingDocumentAsItWas) {
  const fs::path folder = scratch / "work";
  fs::create_directories(folder);
  const fs::path pdf = ThousandPages(folder / "big.pdf");
  const fs::path doc = folder / "big.doc";
  WriteFile(doc, "old");
  auto window = MakeWindow();
  ChooseInput(*window, dialogs, pdf);
  ChooseOutput(*window, dialogs, doc);
  // The first click asks about replacing big.doc and the second asks about stopping; the answers
  // are used in that order.
  dialogs.answers = {TBoxAnswer::Yes, TBoxAnswer::Yes};  // replace, then stop
  auto* start = Find<QPushButton>(*window, "sBitBtnStart");
  start->click();
  start->click();
  ASSERT_TRUE(WaitForConversionEnd(*window));
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].text, orv::kCancelConversionQuestion);
  EXPECT_EQ(ReadFile(doc), "old");
  // Exactly two entries, big.pdf and big.doc, so no partial output may be left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2)
      << "nothing but the PDF and the old document";
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_TRUE(start->isEnabled());
  EXPECT_EQ(start->text(), "Start Conversion");
}

// A Stop question still up when the conversion ends is closed: it has
// nothing left to stop, and the finished result opens as usual.
TEST_F(MainWindowE2E, StopQuestionStillUpWhenTheConversionEndsIsClosed) {
  fs::path pdf = CorpusCopy(scratch, kMultiPage);
  fs::remove(scratch / "pdflatex-4-pages.doc");
  auto window = MakeWindow();
  ChooseInput(*window, dialogs, pdf);
  dialogs.answers = {TBoxAnswer::Yes};
  // whileShown runs while the box is up. Waiting here lets the four-page run finish with the
  // question still open, so the window itself has to close it.
  dialogs.whileShown = [&](const TShownBox& box) {
    if (box.text == orv::kCancelConversionQuestion) {
      EXPECT_TRUE(WaitForConversionEnd(*window));
    }
  };
  auto* start = Find<QPushButton>(*window, "sBitBtnStart");
  start->click();
  start->click();
  // Cleared so no later box would wait for a conversion.
  dialogs.whileShown = nullptr;
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  // The box was closed by the window rather than answered; the result still opens, as it does
  // after a completed run.
  EXPECT_TRUE(dialogs.boxes[0].closedByWindow);
  EXPECT_EQ(shell.opened, std::vector<std::string>{(scratch / "pdflatex-4-pages.doc").string()});
  EXPECT_TRUE(ReadFile(scratch / "pdflatex-4-pages.doc").starts_with("{\\rtf"));
  EXPECT_TRUE(start->isEnabled());
  EXPECT_EQ(start->text(), "Start Conversion");
}

TEST_F(MainWindowE2E, ExistingOutputIsReplacedOnlyAfterYes) {
  fs::path pdf = CorpusCopy(scratch, kMultiPage);
  fs::path doc = scratch / "pdflatex-4-pages.doc";
  WriteFile(doc, "old");
  auto window = MakeWindow();
  ChooseInput(*window, dialogs, pdf);
  Find<QPushButton>(*window, "sBitBtnStart")->click();  // answered No
  EXPECT_FALSE(window->ConversionUnderWay());
  EXPECT_EQ(ReadFile(doc), "old");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  // The question names the document and uses \r\n line breaks.
  EXPECT_EQ(dialogs.boxes[0].text, doc.string() + " already exists.\r\n\r\nDo you want to replace it?");

  dialogs.answers = {TBoxAnswer::Yes};
  Find<QPushButton>(*window, "sBitBtnStart")->click();
  ASSERT_TRUE(WaitForConversionEnd(*window));
  EXPECT_TRUE(ReadFile(doc).starts_with("{\\rtf"));
}

TEST_F(MainWindowE2E, ConverterFailuresAreShownAndThePasswordCaseEmptiesTheInput) {
  fs::path plain = SourceDir() / "samples" / "sample.pdf";
  struct Case {
    std::function<void(const fs::path& input)> spoil;
    std::string expected;  // empty: any message but the password one
    bool inputEmptied;
    const char* why;
  };
  const Case cases[] = {
      {[&](const fs::path& input) { Encrypt(plain, input, "other"); }, "Wrong password! Please try it again!", true,
       "the file's password changed after the page count"},
      {[](const fs::path& input) { fs::remove(input); }, "", false, "the file went away after the page count"},
  };
  for (const auto& c : cases) {
    // Each case starts from a freshly encrypted input.pdf, replacing whatever the last case
    // spoiled.
    fs::path pdf = Encrypt(plain, scratch / "input.pdf", "user");
    dialogs = {};
    shell = {};
    auto window = MakeWindow();
    dialogs.passwords = {std::string("user")};
    ChooseInput(*window, dialogs, pdf);
    ASSERT_EQ(Text(*window, "sEditPageCount"), "1") << c.why;
    c.spoil(pdf);
    // Removed so Start asks no replace question and goes straight to the conversion.
    fs::remove(scratch / "input.doc");
    Find<QPushButton>(*window, "sBitBtnStart")->click();
    ASSERT_TRUE(WaitForConversionEnd(*window)) << c.why;

    ASSERT_EQ(dialogs.boxes.size(), 1u) << c.why;
    EXPECT_EQ(dialogs.boxes[0].kind, TBoxKind::Error) << c.why;
    // An empty expected text means any error except the password one.
    if (c.expected.empty())
      EXPECT_NE(dialogs.boxes[0].text, "Wrong password! Please try it again!") << c.why;
    else
      EXPECT_EQ(dialogs.boxes[0].text, c.expected) << c.why;
    EXPECT_EQ(Text(*window, "sFilenameEditInput").empty(), c.inputEmptied) << c.why;
    EXPECT_EQ(Text(*window, "sEditPageCount").empty(), c.inputEmptied) << c.why;
    EXPECT_TRUE(Find<QLineEdit>(*window, "sFilenameEditInput")->isEnabled()) << c.why;
    EXPECT_TRUE(shell.opened.empty()) << c.why;
  }
}

TEST_F(MainWindowE2E, ClosingDuringAConversionWaitsForItQuietly) {
  fs::path pdf = CorpusCopy(scratch, kMultiPage);
  auto window = MakeWindow();
  ChooseInput(*window, dialogs, pdf);
  Find<QPushButton>(*window, "sBitBtnStart")->click();
  // Destroying the window right after Start: the next line expects a finished document at once, so
  // the destructor must wait for the run.
  window.reset();
  EXPECT_TRUE(ReadFile(scratch / "pdflatex-4-pages.doc").starts_with("{\\rtf")) << "the run ended first";
  // Gives any late queued signal time to arrive; none may open the result or show a box.
  PumpEventsFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(MainWindowE2E, UpdateCheckAnswersReachTheWindow) {
  struct Case {
    std::string videoAnswer;
    std::string versionAnswer;
    bool videoShown;
    std::vector<std::string> boxes;
    const char* why;
  };
  const Case cases[] = {
      {"abc123", "false", true, {}, "a video answer"},
      {"false", "1.6", false,
       {"A newer Free Orvandel is available!\r\nVersion number: 1.60\r\n\r\nWould you like to upgrade now?"},
       "a newer version"},
      {"false", "false", false, {}, "nothing"},
  };
  for (const auto& c : cases) {
    // The two canned answers, video first and version second; the "1.6" version answer is expected
    // to appear as "1.60" in the box.
    TLocalHttpServer server({{200, c.videoAnswer}, {200, c.versionAnswer}});
    dialogs = {};
    auto window = MakeWindow(server.HostAndPort());
    auto* video = Find<QPushButton>(*window, "sBitBtnPlayVideo");
    auto* videoItem = Find<QAction>(*window, "Videotutorial1");
    // Both requests must have arrived before the window's reaction is judged.
    ASSERT_TRUE(PumpEventsUntil([&] { return server.Requests().size() == 2; })) << c.why;
    // What the answers bring is waited for; where they bring nothing, a late
    // box or video would show within the pause.
    auto shown = [&] { return !video->isHidden() == c.videoShown && dialogs.boxes.size() == c.boxes.size(); };
    // Cases that expect something wait until it shows. The empty case waits a fixed two seconds,
    // so a late box or video would still be caught.
    if (c.videoShown || !c.boxes.empty()) {
      ASSERT_TRUE(PumpEventsUntil(shown)) << c.why;
    } else {
      PumpEventsFor(std::chrono::seconds(2));
    }
    EXPECT_EQ(!video->isHidden(), c.videoShown) << c.why;
    EXPECT_EQ(videoItem->isVisible(), c.videoShown) << c.why;
    EXPECT_EQ(dialogs.Texts(), c.boxes) << c.why;
  }
}

// The built program, run offscreen with a runtime folder of its own.
class ProgramE2E : public MainWindowE2E {
 protected:
  // Members are set up in declaration order, so runtime exists before runtimeSetting reads it.
  fs::path runtime = PrivateFolder(scratch / "runtime");
  TScopedEnv runtimeSetting{"XDG_RUNTIME_DIR", runtime.string()};
  TScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
  TScopedEnv service{"ORVANDEL_MAIN_HOST", RefusedHostAndPort()};
  std::string program = (BinaryDir() / "apps" / "free_edition" / "OrvandelFree").string();
};

TEST_F(ProgramE2E, SecondCopyIsRefused) {
  // Held in this process; the spawned program shares XDG_RUNTIME_DIR and so finds the title taken.
  orv::TInstanceLock first(orv::kFreeEditionTitle);
  ASSERT_TRUE(first.Acquired());
  // The refused copy waits on its warning box, so it is ended once it said so.
  const std::string refusal = "An instance of Free Orvandel is already running!";
  // The refused program waits on its box, so RunUntilOutput ends it once the refusal text has
  // appeared.
  auto result = orvtest::RunUntilOutput({program}, refusal);
  EXPECT_NE(result.output.find(refusal), std::string::npos) << result.output;
}

// Another user made the runtime folder first: the program must say that the
// folder cannot be used, not that another copy runs. Started as a second
// user whose fallback folder root made; the box is ended once it said so.
TEST_F(ProgramE2E, RuntimeFolderOfAnotherUserIsReportedAsUnusable) {
  if (getuid() != 0) {
    AllowSkip("needs root to act as two users");
    GTEST_SKIP() << "needs root to act as two users";
  }
  ASSERT_TRUE(HaveTool("setpriv"));
  const std::string otherUser = "65534";
  // Made here by root with mode 0700, the folder belongs to root and not to the user the program
  // runs as; the expected message names this path.
  const fs::path taken = "/tmp/orvandel-" + otherUser;
  fs::remove_all(taken);
  ASSERT_TRUE(fs::create_directory(taken));
  fs::permissions(taken, fs::perms::owner_all);
  const std::string unusable = "The runtime folder " + taken.string() + " cannot be used: it belongs to another user";
  auto result = orvtest::RunUntilOutput(
      {"setpriv", "--reuid=" + otherUser, "--regid=" + otherUser, "--clear-groups", program}, unusable);
  // Removed before the checks, so a failed expectation does not leave the folder behind.
  fs::remove_all(taken);
  EXPECT_NE(result.output.find(unusable), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("already running"), std::string::npos) << result.output;
}

// The unpacked information tools' folders in a runtime folder.
std::vector<fs::path> ToolFolders(const fs::path& runtime) {
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(runtime))
    if (entry.is_directory() && entry.path().filename().string().starts_with("orvandel-pdfi-"))
      folders.push_back(entry.path());
  return folders;
}

TEST_F(ProgramE2E, EndedBySignalItCleansUpLikeAClose) {
  char* argv[] = {program.data(), nullptr};
  pid_t child = 0;
  // The child inherits environ, and with it the fixture's runtime folder, offscreen platform and
  // host settings.
  ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
  // Up to 20 seconds for exactly one tool folder holding pdfi.bin, which shows the start-up
  // reached the unpack.
  bool unpacked = PumpEventsUntil([&] {
    auto folders = ToolFolders(runtime);
    return folders.size() == 1 && fs::exists(folders[0] / "pdfi.bin");
  }, std::chrono::seconds(20));
  kill(child, SIGTERM);
  int status = -1;
  // Polls with WNOHANG while pumping events. If SIGTERM did not end the child, SIGKILL and a
  // blocking wait reap it so no process is left behind.
  if (!PumpEventsUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, std::chrono::seconds(20))) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the program did not end on SIGTERM";
  }
  EXPECT_TRUE(unpacked);
  // The expected outcome is exit code 0 and no tool folder, as after a normal close.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(ToolFolders(runtime).empty());
}

// The registry path names no file, so the start-up stops on its error box;
// SIGTERM then ends the program, which would otherwise wait for the box's OK,
// as a failed start, with the unpacked tool removed.
TEST_F(ProgramE2E, SignalDuringTheStartupBoxEndsTheProgram) {
  // A folder, an endless device and a FIFO: three registry paths that name no regular file.
  fs::create_directory(scratch / "folder.reg");
  ASSERT_EQ(mkfifo((scratch / "fifo.reg").c_str(), 0600), 0);
  for (const fs::path& registry : {scratch / "folder.reg", fs::path("/dev/zero"), scratch / "fifo.reg"}) {
    TScopedEnv setting("ORVANDEL_REGISTRY", registry.string());
    char* argv[] = {program.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // The box comes right after the unpack; give it time to show.
    PumpEventsUntil([&] {
      auto folders = ToolFolders(runtime);
      return !folders.empty() && fs::exists(folders[0] / "pdfi.bin");
    }, std::chrono::seconds(20));
    int status = -1;
    // One second in which the program must not end, since its error box waits for OK.
    bool endedEarly = PumpEventsUntil([&] { return waitpid(child, &status, WNOHANG) == child; },
                                      std::chrono::seconds(1));
    EXPECT_FALSE(endedEarly) << registry << ": the box waits for its OK, status " << status;
    // A child that already ended has been reaped by waitpid, so no signal is sent.
    if (endedEarly) continue;
    kill(child, SIGTERM);
    if (!PumpEventsUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, std::chrono::seconds(20))) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << registry << ": the program did not end on SIGTERM";
      continue;
    }
    // Exit code 1 marks a failed start, unlike the 0 after a signal in the running program.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << registry << ": status " << status;
    EXPECT_TRUE(ToolFolders(runtime).empty()) << registry;
  }
}

}  // namespace
}  // namespace orvtest
