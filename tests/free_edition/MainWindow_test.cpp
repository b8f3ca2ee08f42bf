/*
 * Checks the main window's own rules using scripted dialogs and a recorded shell. Start-up must
 * stop when installation values are missing from the registry file. The tests also cover how input
 * and output names are accepted or refused, the 255-character limit, the replace question and the
 * pro-edition button. The status-bar link and the controls shown at creation are checked as well.
 * Each test writes the registry file it needs where the case depends on it, builds a window with
 * MakeWindow, acts on it, then reads dialogs.boxes, dialogs.asked, dialogs.filters and
 * shell.opened or shell.started.
 */
#include "MainWindow.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "FileDrop.h"
#include "ForeignNames.h"
#include "LocalHttpServer.h"
#include "PdfFixture.h"
#include "QtTestApp.h"
#include "ScopedEnv.h"
#include "TestPaths.h"
#include "WindowFixture.h"

namespace orvtest {
namespace {

namespace fs = std::filesystem;
using orv::TBoxButtons;
using orv::TBoxKind;

// The section header of the free edition's key, used to write registry files with hand-made
// values.
const std::string kFreeKey = "[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Free Orvandel]\n";

std::string Reinstall(const std::string& missing) {
  // Wraps the missing item in the reinstall message, with \r\n line breaks.
  return "Could not determinated the application's\r\n" + missing + "\r\n\r\nPlease re-install this software!\r\n";
}

TEST_F(WindowTest, StartupStopsWithAMessageWhenAnInstallationValueIsMissing) {
  struct Case {
    std::string registry;
    std::string message;
    const char* why;
  };
  const Case cases[] = {
      {"", Reinstall("version number!"), "an empty registry file"},
      {InstalledRegistry("", "http://www.orvandel.example/"), Reinstall("version number!"), "an empty Version"},
      {kFreeKey + "\"Version\"=dword:00000001\n\"Website\"=\"http://x/\"\n", Reinstall("version number!"),
       "a Version that is no string"},
      {InstalledRegistry("1.5", ""), Reinstall("website!"), "an empty Website"},
      {kFreeKey + "\"Version\"=\"1.5\"\n", Reinstall("website!"), "no Website value"},
  };
  for (const auto& c : cases) {
    // Reset per case so exactly one box is expected from each start-up.
    dialogs = {};
    WriteRegistry(c.registry);
    auto window = MakeWindow();
    EXPECT_TRUE(window->StartupFailed()) << c.why;
    ASSERT_EQ(dialogs.boxes.size(), 1u) << c.why;
    EXPECT_EQ(dialogs.boxes[0].kind, TBoxKind::Error) << c.why;
    EXPECT_EQ(dialogs.boxes[0].text, c.message) << c.why;
    EXPECT_EQ(dialogs.boxes[0].buttons, TBoxButtons::Ok) << c.why;
  }
}

// What the registry path names must not abort the start (a folder), read
// for ever (a device) or wait (a FIFO): each reads as an empty registry.
TEST_F(WindowTest, RegistryPathThatIsNoFileStopsWithTheReinstallMessage) {
  fs::create_directory(scratch / "folder.reg");
  ASSERT_EQ(mkfifo((scratch / "fifo.reg").c_str(), 0600), 0);
  for (const fs::path& registry : {scratch / "folder.reg", fs::path("/dev/zero"), scratch / "fifo.reg"}) {
    dialogs = {};
    TScopedEnv setting("ORVANDEL_REGISTRY", registry.string());
    auto window = MakeWindow();
    EXPECT_TRUE(window->StartupFailed()) << registry;
    ASSERT_EQ(dialogs.boxes.size(), 1u) << registry;
    EXPECT_EQ(dialogs.boxes[0].text, Reinstall("version number!")) << registry;
  }
}

TEST_F(WindowTest, FailedStartupAsksTheServiceNothing) {
  TLocalHttpServer server({{200, "abc"}, {200, "9.9"}});
  WriteRegistry("");
  auto window = MakeWindow(server.HostAndPort());
  ASSERT_TRUE(window->StartupFailed());
  // 300 ms gives any request time to reach the server; none may arrive after a failed start.
  PumpEventsFor(std::chrono::milliseconds(300));
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(WindowTest, StatusBarLinkShowsTheHostAndOpensTheWebsite) {
  const std::string mainHost = RefusedHostAndPort();
  struct Case {
    std::string website;
    std::string host;
    const char* why;
  };
  const Case cases[] = {
      {"http://" + mainHost + "/free/", mainHost, "the website is on the main host"},
      {"http://elsewhere.example/", "www.velmora-soft.example", "any other website shows the second host"},
  };
  for (const auto& c : cases) {
    shell = {};
    WriteRegistry(InstalledRegistry("1.5", c.website));
    auto window = MakeWindow(mainHost);
    ASSERT_FALSE(window->StartupFailed()) << c.why;
    auto* label = Find<QLabel>(*window, "sLabelFXWebpage");
    // Searching for >host< matches the host as the link text between tags in the label's rich
    // text.
    EXPECT_NE(label->text().toStdString().find(">" + c.host + "<"), std::string::npos) << label->text().toStdString();
    window->ClickWebpageFX();
    EXPECT_EQ(shell.opened, std::vector<std::string>{c.website}) << c.why;
  }
}

TEST_F(WindowTest, OutputNamesMustEndInDoc) {
  struct Case {
    const char* chosen;
    bool kept;
  };
  const Case cases[] = {{"out.doc", true}, {"OUT.DOC", true}, {"out.docx", false}, {"out.rtf", false},
                        {"out", false},    {"dir.doc/out", false}};
  auto window = MakeWindow();
  auto* output = Find<QLineEdit>(*window, "sFilenameEditOutput");
  for (const auto& c : cases) {
    output->clear();
    ChooseOutput(*window, dialogs, scratch / c.chosen);
    std::string expected = c.kept ? (scratch / c.chosen).string() : "";
    EXPECT_EQ(output->text().toStdString(), expected) << c.chosen;
    // A refused name leaves the edit empty with its placeholder tooltip.
    EXPECT_EQ(output->toolTip().toStdString(), c.kept ? expected : "Click here to specify output Word document")
        << c.chosen;
  }
  EXPECT_EQ(dialogs.filters.back(), "Office Word Document (*.doc)|*.doc");
}

// The edits take at most 255 characters; a longer name, chosen or dropped,
// is refused whole with a message and the edit keeps what it had.
TEST_F(WindowTest, FileNamesOfMoreThan255CharactersAreRefusedWithAMessage) {
  enum class Way { Dialog, Drop };
  struct Case {
    const char* edit;
    Way way;
    std::string name;
    bool taken;
    const char* why;
  };
  const std::string kTooLong =
      "The path of this file is longer than 255 characters! Please choose a file with a shorter path.";
  const std::string folder = scratch.string() + "/";
  // Pads with 'n' to exactly the given byte count. For a 20-byte folder and the tail .doc,
  // named(255, ".doc") puts 231 n's between them.
  const auto named = [&](size_t bytes, const std::string& tail) {
    return folder + std::string(bytes - folder.size() - tail.size(), 'n') + tail;
  };
  const std::string smiley = "\xF0\x9F\x98\x80";  // four bytes, two UTF-16 units, one character
  const Case cases[] = {
      {"sFilenameEditOutput", Way::Dialog, named(255, ".doc"), true, "the longest name taken"},
      {"sFilenameEditOutput", Way::Dialog, named(256, ".doc"), false, "one character more"},
      {"sFilenameEditOutput", Way::Dialog, named(258, smiley + ".doc"), true, "255 characters in 256 units"},
      {"sFilenameEditOutput", Way::Dialog, named(259, smiley + ".doc"), false, "256 characters"},
      {"sFilenameEditOutput", Way::Drop, named(255, ".doc"), true, "the longest name dropped"},
      {"sFilenameEditOutput", Way::Drop, named(300, ".doc"), false, "a long name dropped"},
      {"sFilenameEditInput", Way::Dialog, named(256, ".pdf"), false, "a long input chosen"},
      {"sFilenameEditInput", Way::Drop, named(256, ".pdf"), false, "a long input dropped"},
  };
  auto window = MakeWindow();
  const QString before = QString::fromStdString(folder + "before.doc");
  for (const Case& c : cases) {
    dialogs.boxes.clear();
    auto* edit = Find<QLineEdit>(*window, c.edit);
    // The output edit starts with a name and the input edit empty, so a refusal must leave exactly
    // that.
    edit->setText(c.edit == std::string("sFilenameEditOutput") ? before : QString());
    const QString kept = edit->text();
    if (c.way == Way::Dialog) {
      (c.edit == std::string("sFilenameEditOutput") ? ChooseOutput : ChooseInput)(*window, dialogs, c.name);
    } else {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(QString::fromStdString(c.name))});
      // Drop reports whether the edit accepted the dropped URL.
      EXPECT_EQ(Drop(*edit, data), c.taken) << c.why;
    }
    EXPECT_EQ(edit->text(), c.taken ? QString::fromStdString(c.name) : kept) << c.why;
    EXPECT_EQ(dialogs.Texts(), c.taken ? std::vector<std::string>{} : std::vector<std::string>{kTooLong}) << c.why;
    for (const TShownBox& box : dialogs.boxes) {
      EXPECT_EQ(box.kind, TBoxKind::Warning) << c.why;
      EXPECT_EQ(box.buttons, TBoxButtons::Ok) << c.why;
    }
  }
}

TEST_F(WindowTest, InputNamesNotEndingInPdfEmptyTheInputEditsWithoutRunningTheTool) {
  auto window = MakeWindow();
  // None ends in .pdf; "pdf" alone has no dot at all.
  for (const char* chosen : {"in.pdfx", "in", "in.txt", "pdf"}) {
    Find<QLineEdit>(*window, "sEditPageRange")->setText("1-2");
    ChooseInput(*window, dialogs, scratch / chosen);
    EXPECT_EQ(Text(*window, "sFilenameEditInput"), "") << chosen;
    EXPECT_EQ(Text(*window, "sEditPageRange"), "") << chosen;
    EXPECT_EQ(Text(*window, "sEditPageCount"), "") << chosen;
  }
  // The tool would have warned about these missing files.
  EXPECT_TRUE(dialogs.boxes.empty());
  // Filters are written as description, bar, pattern.
  EXPECT_EQ(dialogs.filters.back(), "Portable Document Format (*.pdf)|*.pdf");
}

TEST_F(WindowTest, ClickOnTheInputEmptiesPageRangeEvenWhenTheDialogIsCancelled) {
  auto window = MakeWindow();
  Find<QLineEdit>(*window, "sEditPageRange")->setText("3");
  // The click alone empties the page range and restores the tooltip, even though the dialog
  // chooses nothing.
  QTest::mouseClick(Find<QLineEdit>(*window, "sFilenameEditInput"), Qt::LeftButton);
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"open"});
  EXPECT_EQ(Text(*window, "sEditPageRange"), "");
  EXPECT_EQ(Find<QLineEdit>(*window, "sFilenameEditInput")->toolTip(), "Click here to select input PDF file");
}

TEST_F(WindowTest, StartWithoutInputWarns) {
  auto window = MakeWindow();
  Find<QAction>(*window, "StartConversion1")->trigger();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, TBoxKind::Warning);
  EXPECT_EQ(dialogs.boxes[0].text, "Please specify the input PDF file!");
  EXPECT_FALSE(window->ConversionUnderWay());
}

// The question before an existing document is replaced names it as the file
// system has it, whatever its script.
TEST_F(WindowTest, ReplaceQuestionNamesTheDocumentInAnyScript) {
  WriteFile(scratch / "in.pdf", MakeSimplePdf(""));
  for (const TForeignName& foreign : kForeignNames) {
    const fs::path doc = scratch / foreign.name / (std::string(foreign.file) + ".doc");
    fs::create_directories(doc.parent_path());
    WriteFile(doc, "old");
    dialogs.boxes.clear();
    auto window = MakeWindow();
    // Setting the text directly skips the choosing path and its page count. Only the replace
    // question matters here.
    Find<QLineEdit>(*window, "sFilenameEditInput")->setText(QString::fromUtf8((scratch / "in.pdf").c_str()));
    Find<QLineEdit>(*window, "sFilenameEditOutput")->setText(QString::fromUtf8(doc.c_str()));
    Find<QAction>(*window, "StartConversion1")->trigger();  // answered No
    ASSERT_EQ(dialogs.boxes.size(), 1u) << foreign.script << ": " << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(dialogs.boxes[0].kind, TBoxKind::Confirmation) << foreign.script;
    // ShowsName decides whether the box text names the path as the file system stores it.
    EXPECT_TRUE(ShowsName(dialogs.boxes[0].text, doc.string())) << foreign.script << ": " << dialogs.boxes[0].text;
    EXPECT_EQ(ReadFile(doc), "old") << foreign.script;
  }
}

TEST_F(WindowTest, GetProVersionStartsAnInstalledProEditionOrOpensItsPage) {
  fs::path program = scratch / "QuenzorOrvandelPro";
  // A minimal script, so InstallPath can point at a file that exists.
  WriteFile(program, "#!/bin/sh\n");
  const std::string mainHost = RefusedHostAndPort();
  struct Case {
    std::string proKey;
    const char* caption;
    bool started;
    const char* why;
  };
  const Case cases[] = {
      {"\"InstallPath\"=\"" + program.string() + "\"\n", "Start Pro Version", true, "installed"},
      {"\"InstallPath\"=\"" + (scratch / "gone").string() + "\"\n", "Get Pro Version", false, "a stale path"},
      {"\"InstallPath\"=dword:00000001\n", "Get Pro Version", false, "a value that is no string"},
      {"", "Get Pro Version", false, "no pro key"},
  };
  for (const auto& c : cases) {
    shell = {};
    // The pro section header is always written; in the "no pro key" case it holds no InstallPath
    // value.
    WriteRegistry(InstalledRegistry() + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora\\Quenzor Orvandel Pro]\n" + c.proKey);
    auto window = MakeWindow(mainHost);
    auto* button = Find<QPushButton>(*window, "sBitBtnGetProVersion");
    EXPECT_EQ(button->text().toStdString(), c.caption) << c.why;
    EXPECT_EQ(Find<QAction>(*window, "GetProVersion1")->text().toStdString(), c.caption) << c.why;
    Find<QAction>(*window, "GetProVersion1")->trigger();
    if (c.started) {
      EXPECT_EQ(shell.started, std::vector<std::string>{program.string()}) << c.why;
      EXPECT_TRUE(shell.opened.empty()) << c.why;
    } else {
      EXPECT_TRUE(shell.started.empty()) << c.why;
      // Without a started pro program, the page on the main host opens instead.
      EXPECT_EQ(shell.opened, std::vector<std::string>{"http://" + mainHost + "/orvandel.html"}) << c.why;
    }
  }
}

TEST_F(WindowTest, HiddenAndVisibleControlsAtCreation) {
  auto window = MakeWindow();
  EXPECT_EQ(window->windowTitle(), "Free Orvandel");
  EXPECT_TRUE(Find<QPushButton>(*window, "sBitBtnAbout")->isHidden());
  EXPECT_TRUE(Find<QPushButton>(*window, "sBitBtnHelp")->isHidden());
  EXPECT_TRUE(Find<QPushButton>(*window, "sBitBtnPlayVideo")->isHidden());
  EXPECT_FALSE(Find<QAction>(*window, "Videotutorial1")->isVisible());
  EXPECT_TRUE(Find<QAction>(*window, "AutoSetOutputFolder")->isChecked());
  EXPECT_TRUE(Find<QLineEdit>(*window, "sEditPageCount")->isReadOnly());
  Find<QAction>(*window, "About1")->trigger();
  // The About item must ask for the about dialog even though its button is hidden.
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"about"});
}

}  // namespace
}  // namespace orvtest
