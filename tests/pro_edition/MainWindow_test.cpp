/*
 * Drives the pro edition's main window through the ProWindowTest fixture. Each test queues answers
 * in dialogs, calls the window's click handlers or sends it key, mouse and drop events, then reads
 * the list table, the preview and the texts dialogs recorded. Files come from the corpus folder or
 * are written into scratch. Conversions run a fake engine script written there, and the start-up
 * check talks to a local HTTP server. Reading, rendering and converting go on while events are
 * pumped, so tests wait for each to end before asserting. One plain test calls the text builders
 * directly to check that file names in any script come through.
 */
#include "MainWindow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>

#include "BatchList.h"
#include "Limits.h"
#include "LocalHttpServer.h"
#include "PdfFixture.h"
#include "ConversionHostRecorder.h"
#include "ConversionEngine.h"
#include "ExistingDocuments.h"
#include "FileDrop.h"
#include "ForeignNames.h"
#include "PdxFacade.h"
#include "PreviewView.h"
#include "ReadingPDFsProcess.h"
#include "RenderingPageProcess.h"
#include "ProWindowFixture.h"
#include "QtTestApp.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;
using orvtest::ProWindowTest;

// Column indexes of the list table as ints for Cell(). The page range column is read as the
// literal 3: sListViewPDFClick at TListColumn::PageRange writes the cell that Cell(row, 3) reads
// back.
constexpr int kPath = static_cast<int>(orv::TListColumn::Path);
constexpr int kPages = static_cast<int>(orv::TListColumn::Pages);
constexpr int kSize = static_cast<int>(orv::TListColumn::Size);

// The page count pdfinfo reads, or -1 without it.
int PeerPageCount(const fs::path& pdf) {
  // Without pdfinfo the cross-check is skipped. The first corpus file's page count is then still
  // checked against its known value of 4.
  if (!orvtest::HaveTool("pdfinfo")) return -1;
  const std::string info = orvtest::Run({"pdfinfo", pdf.string()}).output;
  // pdfinfo prints a line such as "Pages:           4". atoi skips the spaces after the
  // six-character label and stops at the line break, giving 4. With no label the result is -1 and
  // the caller skips the comparison.
  const size_t label = info.find("Pages:");
  return label == std::string::npos ? -1 : std::atoi(info.c_str() + label + 6);
}

// The status lives as an int under kStatusRole on the row's first-column item; it is cast back to
// ItemStatus.
orv::ItemStatus Status(const QObject& window, int row) {
  return static_cast<orv::ItemStatus>(ProWindowTest::List(window).item(row, 0)->data(orv::kStatusRole).toInt());
}

// The password the window kept for the row after a prompt, read from the first-column item under
// kPasswordRole.
std::string Password(const QObject& window, int row) {
  return ProWindowTest::List(window).item(row, 0)->data(orv::kPasswordRole).toString().toStdString();
}

// A row takes part in a run through the check box of its first-column item.
bool Checked(const QObject& window, int row) {
  return ProWindowTest::List(window).item(row, 0)->checkState() == Qt::Checked;
}

using MainWindow = ProWindowTest;

// Four corpus files added in one call give four rows in the same order. Each row shows its path,
// the size text for its byte count and a page count that agrees with pdfinfo. Each starts checked
// and Waiting. The info label reads checked over total, so "4 / 4".
TEST_F(MainWindow, CorpusFilesAreListedWithTheirPagesAndSizes) {
  const std::vector<fs::path> files = {orvtest::CorpusDir() / "pdflatex-4-pages.pdf",
                                       orvtest::CorpusDir() / "minimal-document.pdf",
                                       orvtest::CorpusDir() / "multicolumn.pdf",
                                       orvtest::CorpusDir() / "GeoTopo-komprimiert.pdf"};
  auto window = MakeWindow();
  AddFiles(*window, files);
  // The recorded texts are printed on failure, so a box that kept a file out shows why.
  ASSERT_EQ(List(*window).rowCount(), static_cast<int>(files.size())) << ::testing::PrintToString(dialogs.Texts());
  for (size_t i = 0; i < files.size(); ++i) {
    const int row = static_cast<int>(i);
    EXPECT_EQ(Cell(*window, row, kPath), files[i].string());
    EXPECT_EQ(Cell(*window, row, kSize), orv::SizeText(fs::file_size(files[i])));
    const int peer = PeerPageCount(files[i]);
    // peer is -1 when pdfinfo is missing or printed no count, and then only the fixed check below
    // applies.
    if (peer > 0) {
      EXPECT_EQ(Cell(*window, row, kPages), std::to_string(peer)) << files[i];
    }
    EXPECT_TRUE(Checked(*window, row));
    EXPECT_EQ(Status(*window, row), orv::ItemStatus::Waiting);
  }
  EXPECT_EQ(Cell(*window, 0, kPages), "4");
  EXPECT_EQ(Find<QLabel>(*window, "sLabelListInfo")->text().toStdString(), "4 / 4");
  EXPECT_TRUE(dialogs.boxes.empty());
}

// Files whose cross-reference data or trailer other readers mend (and our
// conversion engine converts) are listed with their page, not called damaged.
TEST_F(MainWindow, FilesWhoseStructureOtherReadersMendAreListed) {
  std::vector<fs::path> files;
  // Each variant is the same one-page 612 x 792 PDF that fills a blue square, damaged in a
  // different way. It is written to scratch under its variant name.
  for (const orvtest::DamagedStructure& f : orvtest::DamagedStructures("[0 0 612 792]", "<< >>", "0 0 1 rg 9 9 90 90 re f")) {
    files.push_back(scratch / (f.name + ".pdf"));
    orvtest::WriteFile(files.back(), f.pdf);
  }
  auto window = MakeWindow();
  AddFiles(*window, files);
  // Asserted before the row count, so a file wrongly refused still shows its message.
  EXPECT_TRUE(dialogs.boxes.empty()) << ::testing::PrintToString(dialogs.Texts());
  ASSERT_EQ(List(*window).rowCount(), static_cast<int>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(Cell(*window, static_cast<int>(i), kPath), files[i].string());
    // Every variant has one page; a "1" shows the page tree was found despite the damage.
    EXPECT_EQ(Cell(*window, static_cast<int>(i), kPages), "1") << files[i].filename();
  }
}

// Three files are encrypted by qpdf with the user password "secret", and one corpus file is
// protected. Each qpdf file is answered wrongly first and correctly second. Each row keeps its
// password and waits as WaitingWithPassword.
TEST_F(MainWindow, EncryptedFilesAskForThePasswordUntilItIsRight) {
  if (!orvtest::HaveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  const fs::path plain = scratch / "plain.pdf";
  orvtest::WriteFile(plain, orvtest::TwoPagePdf());
  struct Case {
    const char* name;
    std::vector<std::string> encryption;
  };
  const Case cases[] = {{"rc4-128.pdf", {"128", "--use-aes=n"}}, {"aes-128.pdf", {"128", "--use-aes=y"}},
                        {"aes-256.pdf", {"256"}}};
  std::vector<fs::path> files;
  for (const Case& c : cases) {
    // --allow-weak-crypto lets qpdf write the RC4 case. "secret" is the user password and "owner"
    // the owner password; each case then adds its key length and AES choice.
    std::vector<std::string> argv = {"qpdf", "--allow-weak-crypto", "--encrypt", "secret", "owner"};
    argv.insert(argv.end(), c.encryption.begin(), c.encryption.end());
    argv.insert(argv.end(), {"--", plain.string(), (scratch / c.name).string()});
    orvtest::Run(argv);
    ASSERT_TRUE(fs::exists(scratch / c.name)) << c.name;
    files.push_back(scratch / c.name);
    // Answers are taken in the order of asking: two per qpdf file, wrong then right, then one for
    // the corpus file. That is 3 x 2 + 1 = 7 prompts.
    dialogs.passwords.insert(dialogs.passwords.end(), {"wrong", "secret"});
  }
  files.push_back(orvtest::CorpusDir() / "libreoffice-writer-password.pdf");
  dialogs.passwords.push_back("openpassword");

  auto window = MakeWindow();
  AddFiles(*window, files);
  ASSERT_EQ(List(*window).rowCount(), 4) << ::testing::PrintToString(dialogs.Texts());
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(Cell(*window, row, kPages), "2") << files[row];
    EXPECT_EQ(Password(*window, row), "secret");
    EXPECT_EQ(Status(*window, row), orv::ItemStatus::WaitingWithPassword);
  }
  EXPECT_EQ(Password(*window, 3), "openpassword");
  // Each qpdf file: asked, wrong, asked again; the prompt names the file.
  ASSERT_EQ(dialogs.prompts.size(), 7u);
  // The prompt is the path, a blank line and the question, joined by CRLF.
  EXPECT_EQ(dialogs.prompts[0],
            files[0].string() + "\r\n\r\nThis PDF is password protected! Please enter the password:\r\n");
  // Each wrong answer adds one box with the same text, three in all; the right answers add none.
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>(3, "Wrong password, please try it again!"));
}

// A text file and an empty file, both named .pdf, are each reported as damaged and left out. A
// cancelled password prompt drops the encrypted file without a box. The files alternate, so adding
// goes on after each kind of refusal.
TEST_F(MainWindow, CancelledPasswordAndFakeFileAddNothing) {
  const fs::path fake = scratch / "fake.pdf";
  orvtest::WriteFile(fake, "This is a text file wearing a PDF name.\n");
  const fs::path empty = scratch / "empty.pdf";
  orvtest::WriteFile(empty, "");
  auto window = MakeWindow();
  // nullopt answers the first password prompt as cancelled.
  dialogs.passwords.push_back(std::nullopt);
  AddFiles(*window, {fake, orvtest::CorpusDir() / "libreoffice-writer-password.pdf", empty});
  EXPECT_EQ(List(*window).rowCount(), 0);
  const std::string damaged = "\r\n\r\nCouldn't read PDF header info!\r\nProbably this file is damaged!";
  // Only the two damaged messages are recorded; the cancelled prompt left no text.
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{fake.string() + damaged, empty.string() + damaged}));
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].kind, orv::TBoxKind::Warning);
}

// The size comes from the file's metadata: a file the user may only read is
// listed, and a missing one ends the job with a message, keeping earlier rows.
TEST_F(MainWindow, ReadOnlyFileIsListedAndMissingFileEndsTheJob) {
  const fs::path readOnly = scratch / "read-only.pdf";
  orvtest::WriteFile(readOnly, orvtest::TwoPagePdf());
  // The file is made readable only, to show that listing it needs no write access.
  fs::permissions(readOnly, fs::perms::owner_read);
  auto window = MakeWindow();
  AddFiles(*window, {readOnly, scratch / "missing.pdf", orvtest::CorpusDir() / "minimal-document.pdf"});
  // Write access is given back right after adding, before any ASSERT below can leave the test, so
  // the file can be removed afterwards.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_write);
  // The missing file stops the job. Only the read-only file before it is listed, and the corpus
  // file after it is never read.
  ASSERT_EQ(List(*window).rowCount(), 1);
  EXPECT_EQ(Cell(*window, 0, kPages), "2");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, orv::TBoxKind::Error);
  EXPECT_NE(dialogs.boxes[0].text.find("missing.pdf"), std::string::npos) << dialogs.boxes[0].text;
  // The add button is enabled again after the error ends the job.
  EXPECT_TRUE(Find<QPushButton>(*window, "sBitBtnAddPDF")->isEnabled()) << "unlocked again";
}

// Saving writes each path followed by CRLF. After clearing, opening that file reads the same three
// files again in order. It passes over a blank line and a non-PDF entry, and the typed page range
// is not kept.
TEST_F(MainWindow, ListFileRoundTripReadsTheFilesAgain) {
  const std::vector<fs::path> files = {orvtest::CorpusDir() / "pdflatex-4-pages.pdf",
                                       orvtest::CorpusDir() / "minimal-document.pdf",
                                       orvtest::CorpusDir() / "multicolumn.pdf"};
  auto window = MakeWindow();
  AddFiles(*window, files);
  ASSERT_EQ(List(*window).rowCount(), 3);
  // Column 3 is the page range; it is set only to show that it does not survive the round trip.
  List(*window).item(1, 3)->setText("1-2");

  // The name is given without an extension, and the file is written as batch.lst.
  dialogs.saveFiles.push_back((scratch / "batch").string());
  Find<QAction>(*window, "Savefilelist1")->trigger();
  EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Save PDF file list"});
  const std::string written = orvtest::ReadFile(scratch / "batch.lst");
  EXPECT_EQ(written, files[0].string() + "\r\n" + files[1].string() + "\r\n" + files[2].string() + "\r\n");
  // Opening a list file is only possible on an empty list, so the action is off with rows listed.
  EXPECT_FALSE(Find<QAction>(*window, "Openfilelist1")->isEnabled()) << "only an empty list opens a list file";

  // Clearing asks first; the queued Yes lets it empty the list.
  dialogs.answers.push_back(orv::TBoxAnswer::Yes);
  window->sBitBtnClearClick();
  ASSERT_EQ(List(*window).rowCount(), 0);
  // A list file may hold other lines: empty ones and other files are passed over.
  orvtest::WriteFile(scratch / "batch.lst", written + "\r\n" + (scratch / "notes.doc").string() + "\n");
  dialogs.openFiles.push_back((scratch / "batch.lst").string());
  Find<QAction>(*window, "Openfilelist1")->trigger();
  // Opening a list starts a reading job, so rows are checked only after it ends.
  ASSERT_TRUE(WaitForReadingEnd(*window));
  EXPECT_EQ(dialogs.titles, (std::vector<std::string>{"Save PDF file list", "Open PDF file list"}));
  ASSERT_EQ(List(*window).rowCount(), 3);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Cell(*window, row, kPath), files[row].string());
  EXPECT_EQ(Cell(*window, 0, kPages), "4");
  EXPECT_EQ(Cell(*window, 1, 3), "") << "ranges are not kept";
}

// Entries that have gone or are no files since the list was written are
// left out and named once; the lines after them are still read.
TEST_F(MainWindow, ListFileSkipsEntriesThatCannotBeReadAndLoadsTheRest) {
  // The list holds, in order: a corpus file, a missing path, a folder named .pdf, an empty line, a
  // non-PDF path and another corpus file. Only the two corpus files are listed. The missing path
  // and the folder are named in one Warning box, each with its reason.
  const fs::path first = orvtest::CorpusDir() / "minimal-document.pdf";
  const fs::path last = orvtest::CorpusDir() / "pdflatex-4-pages.pdf";
  const fs::path missing = scratch / "missing.pdf";
  const fs::path folder = scratch / "folder.pdf";
  fs::create_directory(folder);
  orvtest::WriteFile(scratch / "batch.lst", first.string() + "\r\n" + missing.string() + "\r\n" + folder.string() +
                                                "\r\n\r\n" + (scratch / "notes.doc").string() + "\r\n" +
                                                last.string() + "\r\n");
  auto window = MakeWindow();
  dialogs.openFiles.push_back((scratch / "batch.lst").string());
  Find<QAction>(*window, "Openfilelist1")->trigger();
  ASSERT_TRUE(WaitForReadingEnd(*window));
  ASSERT_EQ(List(*window).rowCount(), 2) << ::testing::PrintToString(dialogs.Texts());
  EXPECT_EQ(Cell(*window, 0, kPath), first.string());
  EXPECT_EQ(Cell(*window, 1, kPath), last.string());
  EXPECT_EQ(Cell(*window, 1, kPages), "4");
  ASSERT_EQ(dialogs.boxes.size(), 1u) << ::testing::PrintToString(dialogs.Texts());
  EXPECT_EQ(dialogs.boxes[0].kind, orv::TBoxKind::Warning);
  // The reasons appear in list-file order, joined by CRLF, with nothing after the last.
  EXPECT_EQ(dialogs.boxes[0].text, "These files of the list could not be read and were skipped:\r\n\r\n" +
                                       missing.string() + " (no such file)\r\n" + folder.string() +
                                       " (a folder, not a file)");
}

// The folder's files come in name order, letter case aside, whatever order
// the directory keeps them in.
TEST_F(MainWindow, AddFolderListsTheFilesByNameIgnoringCase) {
  const fs::path folder = scratch / "geo";
  fs::create_directory(folder);
  // The expected order compares case-folded names character by character, not by number. "Geo29"
  // comes before "geo3" as '2' < '3'. "geo3.pdf" comes before "geo30.PDF" as '.' (0x2E) < '0'
  // (0x30). "A.pdf" and "a.pdf" fold equal, and A comes first.
  for (const char* name : {"geo46.pdf", "geo3.pdf", "b.pdf", "Geo29.pdf", "a.pdf", "geo30.PDF", "A.pdf", "Z.pdf"})
    orvtest::WriteFile(folder / name, orvtest::TwoPagePdf());
  auto window = MakeWindow();
  dialogs.folders.push_back(folder.string());
  // The folder is taken from the queued folder answer, and its files are read as a background job.
  window->sBitBtnAddFolderClick();
  ASSERT_TRUE(WaitForReadingEnd(*window));
  std::vector<std::string> listed;
  for (int row = 0; row < List(*window).rowCount(); ++row)
    listed.push_back(fs::path(Cell(*window, row, kPath)).filename().string());
  EXPECT_EQ(listed, (std::vector<std::string>{"A.pdf", "a.pdf", "b.pdf", "Geo29.pdf", "geo3.pdf", "geo30.PDF",
                                              "geo46.pdf", "Z.pdf"}));
}

// Page 1 is 144 x 288 points and upright; page 2 comes out wider than tall, so its sides are
// swapped in the check. At 96 dpi the narrow side is 144 * 96 / 72 = 192 pixels and the long side
// about 384. The view shows 100 % when it has room and 50 % at half the picture's height.
TEST_F(MainWindow, PreviewShowsEachPageAtFullSizeOrHalfAsTheViewAllows) {
  const fs::path pdf = scratch / "two-pages.pdf";
  orvtest::WriteFile(pdf, orvtest::TwoPagePdf());
  auto window = MakeWindow();
  window->resize(1200, 900);
  window->show();
  AddFiles(*window, {pdf});
  auto* view = Find<orv::TPreviewView>(*window, "tImage32Preview");
  auto* zoom = Find<QLabel>(*window, "sLabelZoom");
  List(*window).selectRow(0);
  ASSERT_TRUE(WaitForRenderingEnd(*window));
  EXPECT_EQ(window->PreviewFile(), pdf.string());

  struct PageCase {
    int page;
    bool upright;
  };
  for (PageCase c : {PageCase{1, true}, PageCase{2, false}}) {
    if (c.page == 2) {
      window->ImagePDFNextPageClick();
      ASSERT_TRUE(WaitForRenderingEnd(*window));
      // A short pump after rendering ends, before the view's picture is read.
      orvtest::PumpEventsFor(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(window->CurrentPage(), c.page);
    const QImage page = view->Picture();
    ASSERT_FALSE(page.isNull()) << "page " << c.page;
    // 144 x 288 points: one side twice the other, at the screen's resolution.
    const int tall = c.upright ? page.height() : page.width();
    const int narrow = c.upright ? page.width() : page.height();
    EXPECT_NEAR(tall, 2 * narrow, 2) << "page " << c.page;
    EXPECT_NEAR(narrow, 144.0 * view->logicalDpiX() / 72, 2) << "page " << c.page;

    view->setFixedSize(page.width() + 40, page.height() + 40);
    // The view recomputes its scale on resize, so events are pumped until it settles. 40 spare
    // pixels each way leave room for the whole picture.
    orvtest::PumpEventsUntil([&] { return view->Scale() == 1.0; });
    EXPECT_DOUBLE_EQ(view->Scale(), 1.0) << "page " << c.page;
    EXPECT_EQ(zoom->text().toStdString(), "Zoom: 100 %  ");

    // Width still spare but height halved: the fit is bound by height, so the scale falls to about
    // 0.5.
    view->setFixedSize(page.width() + 40, page.height() / 2);
    orvtest::PumpEventsUntil([&] { return std::abs(view->Scale() - 0.5) <= 0.005; });
    EXPECT_NEAR(view->Scale(), 0.5, 0.005) << "page " << c.page;
    EXPECT_EQ(zoom->text().toStdString(), "Zoom: 50 %  ");
    // The fixed size is lifted so the next page is not measured in a view held at this page's
    // size.
    view->setMinimumSize(0, 0);
    view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  // Past the last page nothing turns.
  window->ImagePDFNextPageClick();
  // Next on the last page leaves the page at 2, and Prev on the first leaves it at 1.
  EXPECT_EQ(window->CurrentPage(), 2);
  window->ImagePDFFirstPageClick();
  ASSERT_TRUE(WaitForRenderingEnd(*window));
  EXPECT_EQ(window->CurrentPage(), 1);
  window->ImagePDFPrevPageClick();
  EXPECT_EQ(window->CurrentPage(), 1);
}

// Two pages: the first as given, the second a plain 144 x 288 points.
std::string FirstPageThenAPlainOne(const std::string& firstPage, const std::string& extraObjects = "") {
  // Objects 1 to 4 are the catalog, the page tree and the two pages. Extra objects go after them
  // and before the cross-reference data that FillPdfTemplate puts in place of {{xref}}, {{size}}
  // and {{startxref}}.
  return orvtest::FillPdfTemplate(
      "%PDF-1.4\n"
      "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R " + firstPage + " >> endobj\n"
      "4 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 144 288] /Resources << >> >> endobj\n" +
      extraObjects + "{{xref}}"
      "trailer << /Size {{size}} /Root 1 0 R >>\n"
      "startxref\n{{startxref}}\n%%EOF\n");
}

// Forms from object 6 on, each drawing the next, one more than may nest: the
// last is refused and the deepest form drawn stops there. Had it gone on, that
// form would paint the page red over the blue the page's content drew first.
std::string FormsNestedPastTheDepthLimit() {
  // Object 5 is page 1's content: a blue fill of the whole page, then form X, which page 1's
  // resources map to object 6.
  std::string objects = orvtest::StreamObject(5, "", "0 0 1 rg 0 0 144 288 re f /X Do ");
  // Depth d is written as object 5 + d, and its X names object 5 + d + 1. If kMaxXObjectDepth were
  // 3, objects 6 to 9 would be written and 9's X would name 10.
  for (int depth = 1; depth <= orv::limits::kMaxXObjectDepth + 1; ++depth) {
    const int number = 5 + depth;
    const std::string entries = "/Subtype /Form /BBox [0 0 144 288] /Resources << /XObject << /X " +
                                std::to_string(number + 1) + " 0 R >> >>";
    // Only the form at the limit follows its /X Do with a red fill. Drawing stops at the refused
    // form, so the red is not reached and the page centre stays blue.
    const bool deepest = depth == orv::limits::kMaxXObjectDepth;
    objects += orvtest::StreamObject(number, entries, deepest ? "/X Do 1 0 0 rg 0 0 144 288 re f" : "/X Do");
  }
  return objects;
}

// A page the engine cannot draw at all shows "Rendering error!" in place of
// the view, whatever page was shown before; a page whose content failed
// partway is shown as far as it was drawn. Either way the pager stays usable
// and the next page draws.
TEST_F(MainWindow, PageThatFailsShowsWhatWasDrawnOrRenderingErrorAndThePagerStaysUsable) {
  // Page 1 fails in both cases. A 200000-point square page is over the pixel budget and draws
  // nothing. The nested forms fail after the blue fill, so what was drawn is shown. Page 2 is the
  // plain page in both files and must draw.
  struct Case {
    std::string pdf;
    bool drawn;
    const char* why;
  };
  const Case cases[] = {
      {FirstPageThenAPlainOne("/MediaBox [0 0 200000 200000] /Resources << >>"), false,
       "a page over the pixel budget"},
      {FirstPageThenAPlainOne("/MediaBox [0 0 144 288] /Resources << /XObject << /X 6 0 R >> >> /Contents 5 0 R",
                              FormsNestedPastTheDepthLimit()),
       true, "forms nested too deeply after a blue fill"},
  };
  auto window = MakeWindow();
  window->resize(1000, 800);
  window->show();
  auto* view = Find<orv::TPreviewView>(*window, "tImage32Preview");
  auto* panel = Find<QLabel>(*window, "sPanelContent");
  auto* next = Find<QWidget>(*window, "ImagePDFNextPage");
  std::vector<fs::path> files;
  // All files are written and added before any is selected, so row i holds case i.
  for (size_t i = 0; i < std::size(cases); ++i) {
    files.push_back(scratch / ("bad" + std::to_string(i) + ".pdf"));
    orvtest::WriteFile(files.back(), cases[i].pdf);
  }
  AddFiles(*window, files);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const char* why = cases[i].why;
    List(*window).selectRow(static_cast<int>(i));
    ASSERT_TRUE(WaitForRenderingEnd(*window)) << why;
    orvtest::PumpEventsFor(std::chrono::milliseconds(20));
    if (cases[i].drawn) {
      EXPECT_TRUE(panel->text().isEmpty()) << why;
      ASSERT_TRUE(view->isVisible()) << why;
      const QImage page = view->Picture();
      EXPECT_EQ(page.pixelColor(page.width() / 2, page.height() / 2), QColor(0, 0, 255)) << why;
    } else {
      EXPECT_EQ(panel->text().toStdString(), "Rendering error!") << why;
      // The view is hidden rather than left holding the previous file's page.
      EXPECT_FALSE(view->isVisible()) << why << ": no earlier page stands in for this one";
      EXPECT_TRUE(Find<QLabel>(*window, "sLabelZoom")->text().isEmpty()) << why;
    }
    EXPECT_TRUE(dialogs.boxes.empty()) << why << ": the file opened; only its page failed";
    // Next stays enabled, so the user can leave the failed page.
    ASSERT_TRUE(next->isEnabled()) << why;

    window->ImagePDFNextPageClick();
    ASSERT_TRUE(WaitForRenderingEnd(*window)) << why;
    orvtest::PumpEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(window->CurrentPage(), 2) << why;
    EXPECT_TRUE(view->isVisible()) << why;
    EXPECT_NEAR(view->Picture().width(), 144.0 * view->logicalDpiX() / 72, 2) << why;
    // A white corner shows page 2 was drawn fresh, not page 1's blue fill.
    EXPECT_EQ(view->Picture().pixelColor(5, 5), QColor(Qt::white)) << why;
    EXPECT_TRUE(panel->text().isEmpty()) << why;
  }
}

// A listed file that no longer opens (gone, replaced by another file or a
// folder) says so in a box and "Rendering error!", with no page shown and the
// pager off until a file opens: the engine's earlier or blank document must
// not pass for it.
TEST_F(MainWindow, ListedFileThatNoLongerOpensShowsAnErrorAndNoPage) {
  // Each case lists a good file and one later spoilt three ways. The good row is selected first,
  // then the spoilt one. That gives one Error box with the reason, "Rendering error!", no picture,
  // the page buttons and pager off, and a right arrow that draws nothing. Selecting the good row
  // again restores them.
  const fs::path good = scratch / "good.pdf";
  orvtest::WriteFile(good, orvtest::TwoPagePdf());
  struct Case {
    std::function<void(const fs::path&)> spoil;
    const char* reason;
    const char* why;
  };
  const Case cases[] = {
      {[](const fs::path& pdf) { fs::remove(pdf); }, "The file cannot be opened: no such file.", "removed"},
      {[](const fs::path& pdf) { orvtest::WriteFile(pdf, "no PDF any more"); },
       "Couldn't read PDF header info!\r\nProbably this file is damaged!", "replaced by text"},
      {[](const fs::path& pdf) {
         fs::remove(pdf);
         fs::create_directory(pdf);
       },
       "The file cannot be opened: a folder, not a file.", "replaced by a folder"},
  };
  auto window = MakeWindow();
  window->resize(1000, 800);
  window->show();
  auto* view = Find<orv::TPreviewView>(*window, "tImage32Preview");
  auto* panel = Find<QLabel>(*window, "sPanelContent");
  auto* pager = Find<QSpinBox>(*window, "sDecimalSpinEditPDFPager");
  for (const Case& c : cases) {
    const fs::path spoilt = scratch / (std::string(c.why) + ".pdf");
    orvtest::WriteFile(spoilt, orvtest::TwoPagePdf());
    // The rows of the previous case are cleared, with Yes queued for the question, so the good
    // file is again row 0 and the spoilt one row 1.
    if (List(*window).rowCount() > 0) {
      dialogs.answers.push_back(orv::TBoxAnswer::Yes);
      window->sBitBtnClearClick();
    }
    AddFiles(*window, {good, spoilt});
    ASSERT_EQ(List(*window).rowCount(), 2) << c.why;
    c.spoil(spoilt);
    // Boxes from adding are dropped, so only the box from opening the spoilt row is counted.
    dialogs.boxes.clear();

    // With the good file drawn first, the engine holds an open document that must not be shown for
    // the spoilt row.
    List(*window).selectRow(0);
    ASSERT_TRUE(WaitForRenderingEnd(*window)) << c.why;
    List(*window).selectRow(1);
    ASSERT_TRUE(WaitForRenderingEnd(*window)) << c.why;
    orvtest::PumpEventsFor(std::chrono::milliseconds(20));
    ASSERT_EQ(dialogs.boxes.size(), 1u) << c.why;
    EXPECT_EQ(dialogs.boxes[0].kind, orv::TBoxKind::Error) << c.why;
    // The box text is the path, a blank line, the reason and a closing CRLF.
    EXPECT_EQ(dialogs.boxes[0].text, spoilt.string() + "\r\n\r\n" + c.reason + "\r\n") << c.why;
    EXPECT_EQ(panel->text().toStdString(), "Rendering error!") << c.why;
    EXPECT_FALSE(view->isVisible()) << c.why;
    EXPECT_TRUE(view->Picture().isNull()) << c.why;
    for (const char* name : {"ImagePDFFirstPage", "ImagePDFPrevPage", "ImagePDFNextPage", "ImagePDFLastPage"})
      EXPECT_FALSE(Find<QWidget>(*window, name)->isEnabled()) << c.why << ": " << name;
    EXPECT_FALSE(pager->isEnabled()) << c.why;
    // The key goes straight to FormShortCut, the window's key handler.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    window->FormShortCut(right);
    EXPECT_FALSE(window->Rendering()) << c.why << ": an arrow draws nothing";
    EXPECT_TRUE(view->Picture().isNull()) << c.why;

    // A file that opens brings the page and the pager back.
    List(*window).selectRow(0);
    ASSERT_TRUE(WaitForRenderingEnd(*window)) << c.why;
    orvtest::PumpEventsFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(view->isVisible()) << c.why;
    EXPECT_TRUE(panel->text().isEmpty()) << c.why;
    EXPECT_TRUE(pager->isEnabled()) << c.why;
    EXPECT_EQ(pager->maximum(), 2) << c.why;
  }
}

// The pager pictures light up under the mouse (synthetic moves, offscreen)
// and the pager bar puts the four normal pictures back.
TEST_F(MainWindow, PagerPicturesLightUpUnderTheMouseAndTheBarPutsThemBack) {
  // Each pager picture has a hidden highlighted copy. A move over a picture gives it the copy's
  // icon, and a move over sPanel10 gives all four their normal icons back. The Start button's text
  // colour is compared too.
  auto window = MakeWindow();
  window->show();
  const std::pair<const char*, const char*> pictures[] = {{"ImagePDFFirstPage", "ImagePDFFirstPageBorder"},
                                                          {"ImagePDFPrevPage", "ImagePDFPrevPageBorder"},
                                                          {"ImagePDFNextPage", "ImagePDFNextPagebBorder"},
                                                          {"ImagePDFLastPage", "ImagePDFLastPageBorder"}};
  auto look = [](const QToolButton* button) { return button->icon().pixmap(button->iconSize()).toImage(); };
  // A synthetic move at (2, 2), sent straight to the widget, needs no real pointer, so it works
  // offscreen.
  auto moveOver = [](QWidget* widget) {
    const QPointF inside(2, 2);
    QMouseEvent move(QEvent::MouseMove, inside, widget->mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
  };
  std::vector<QImage> normal;
  for (const auto& [name, border] : pictures) {
    auto* picture = Find<QToolButton>(*window, name);
    auto* copy = Find<QToolButton>(*window, border);
    normal.push_back(look(picture));
    EXPECT_FALSE(copy->isVisible()) << border;
    // The copy must differ from the normal icon, or the match after the move would prove nothing.
    EXPECT_NE(look(copy), normal.back()) << border << " is highlighted";
    moveOver(picture);
    EXPECT_EQ(look(picture), look(copy)) << name;
  }
  moveOver(Find<QWidget>(*window, "sPanel10"));
  for (size_t i = 0; i < std::size(pictures); ++i)
    EXPECT_EQ(look(Find<QToolButton>(*window, pictures[i].first)), normal[i]) << pictures[i].first;
  EXPECT_EQ(Find<QPushButton>(*window, "sBitBtnStart")->palette().color(QPalette::ButtonText), QColor(13, 13, 15));
}

// A Right press and its release together turn one page, from 1 to 2 to 3. FormShortCut reports
// both events as handled, and Left then goes back to 2.
TEST_F(MainWindow, OneArrowPressTurnsOnePage) {
  auto window = MakeWindow();
  window->show();
  AddFiles(*window, {orvtest::CorpusDir() / "pdflatex-4-pages.pdf"});
  List(*window).selectRow(0);
  ASSERT_TRUE(WaitForRenderingEnd(*window));
  ASSERT_EQ(Find<QSpinBox>(*window, "sDecimalSpinEditPDFPager")->maximum(), 4);
  for (int press = 1; press <= 2; ++press) {
    // Press and release are sent separately; a turn on both would land two pages on and fail the 1
    // + press check.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    EXPECT_TRUE(window->FormShortCut(down));
    EXPECT_TRUE(window->FormShortCut(up));
    ASSERT_TRUE(WaitForRenderingEnd(*window));
    EXPECT_EQ(window->CurrentPage(), 1 + press);
  }
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  window->FormShortCut(left);
  ASSERT_TRUE(WaitForRenderingEnd(*window));
  EXPECT_EQ(window->CurrentPage(), 2);
}

// Adding a.pdf, A.pdf, a.pdf, a.pdf gives four rows. Duplicates are compared with case kept, so
// removing them leaves a.pdf and A.pdf. A second pass finds none and says so.
TEST_F(MainWindow, ListCommandsKeepCaseDifferentDuplicatesAndCheckByStatus) {
  const fs::path lower = scratch / "a.pdf";
  const fs::path upper = scratch / "A.pdf";
  orvtest::WriteFile(lower, orvtest::TwoPagePdf());
  orvtest::WriteFile(upper, orvtest::TwoPagePdf());
  auto window = MakeWindow();
  AddFiles(*window, {lower, upper, lower, lower});
  ASSERT_EQ(List(*window).rowCount(), 4);
  window->Removeduplications1Click();
  EXPECT_EQ(List(*window).rowCount(), 2);
  EXPECT_EQ(dialogs.Texts().back(), "Duplications removed!");
  window->Removeduplications1Click();
  EXPECT_EQ(dialogs.Texts().back(), "There are no duplicates!");

  window->sButtonDeselectAllClick();
  // The info label counts checked rows over all rows: none after deselect, both after invert.
  // Checking by status marks none for Successful and both for Waiting.
  EXPECT_EQ(Find<QLabel>(*window, "sLabelListInfo")->text().toStdString(), "0 / 2");
  window->sButtonInverseSelectionClick();
  EXPECT_EQ(Find<QLabel>(*window, "sLabelListInfo")->text().toStdString(), "2 / 2");
  window->SelectForStatus(orv::ItemStatus::Successful);
  EXPECT_EQ(Find<QLabel>(*window, "sLabelListInfo")->text().toStdString(), "0 / 2");
  window->SelectForStatus(orv::ItemStatus::Waiting);
  EXPECT_EQ(Find<QLabel>(*window, "sLabelListInfo")->text().toStdString(), "2 / 2");

  // A page range typed for one row, set for all, reset.
  dialogs.texts.push_back("  1, 3 ");
  // The queued answer "  1, 3 " is stored trimmed as "1, 3"; the inner space stays.
  window->sListViewPDFClick(0, static_cast<int>(orv::TListColumn::PageRange));
  EXPECT_EQ(Cell(*window, 0, 3), "1, 3");
  dialogs.texts.push_back("2-3");
  // Set to all asks once and writes the answer to every row; Reset all empties the column.
  window->Settoall1Click();
  EXPECT_EQ(Cell(*window, 1, 3), "2-3");
  window->Resetall1Click();
  EXPECT_EQ(Cell(*window, 0, 3), "");

  // Remove deletes the checked rows only, after a Yes.
  List(*window).item(0, 0)->setCheckState(Qt::Unchecked);
  // No answer is queued, so the question counts as No and both rows stay. After Yes only the
  // checked row 1 (A.pdf) goes, leaving a.pdf.
  window->sBitBtnRemoveClick();
  EXPECT_EQ(List(*window).rowCount(), 2) << "No keeps every row";
  dialogs.answers.push_back(orv::TBoxAnswer::Yes);
  window->sBitBtnRemoveClick();
  ASSERT_EQ(List(*window).rowCount(), 1);
  EXPECT_EQ(Cell(*window, 0, kPath), lower.string());
}

// A dropped text file alone brings a "no PDF files" message. A dropped folder adds one.pdf from
// its top level but not inner/two.pdf. The text file dropped beside it is ignored.
TEST_F(MainWindow, DroppedFolderAddsItsPdfFilesAndOtherFilesAreIgnored) {
  const fs::path folder = scratch / "dropped";
  fs::create_directories(folder / "inner");
  orvtest::WriteFile(folder / "one.pdf", orvtest::TwoPagePdf());
  orvtest::WriteFile(folder / "inner" / "two.pdf", orvtest::TwoPagePdf());
  orvtest::WriteFile(scratch / "notes.txt", "text");
  auto window = MakeWindow();
  window->FilesDropped({(scratch / "notes.txt").string()});
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Could not found PDF files!"});
  window->FilesDropped({folder.string(), (scratch / "notes.txt").string()});
  ASSERT_TRUE(WaitForReadingEnd(*window));
  ASSERT_EQ(List(*window).rowCount(), 1);
  EXPECT_EQ(Cell(*window, 0, kPath), (folder / "one.pdf").string());
}

// The output field names a folder: a file dropped on it stands for the
// folder it is in, so the documents land beside it and not "inside" it.
TEST_F(MainWindow, OutputFolderFieldTakesADroppedFileAsItsFolder) {
  // A dropped PDF, a folder, and a folder with a closing slash each leave the field holding the
  // folder path with no slash. A conversion with the PDF's own file dropped then writes one.doc
  // into that folder.
  const fs::path folder = scratch / "out folder";
  fs::create_directories(folder);
  const fs::path pdf = folder / "one.pdf";
  orvtest::WriteFile(pdf, orvtest::TwoPagePdf());
  struct Case {
    QString dropped;
    const char* why;
  };
  const Case cases[] = {
      {QString::fromStdString(pdf.string()), "a PDF file: its folder"},
      {QString::fromStdString(folder.string()), "a folder as it is"},
      {QString::fromStdString(folder.string() + "/"), "a folder named with a closing slash"},
  };
  auto window = MakeWindow();
  auto* output = Find<QLineEdit>(*window, "sFilenameEditOutput");
  for (const Case& c : cases) {
    output->clear();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(c.dropped)});
    // Drop returns whether the field accepted the drop.
    EXPECT_TRUE(orvtest::Drop(*output, data)) << c.why;
    EXPECT_EQ(output->text().toStdString(), folder.string()) << c.why;
  }
  output->clear();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(pdf.string()))});
  orvtest::Drop(*output, data);
  AddFiles(*window, {pdf});
  // An empty extra script: the fake engine prints nothing, so the row counts as converted, and the
  // document must appear in the dropped folder.
  orvtest::WriteFakeEngine(scratch, "");
  window->sBitBtnStartClick();
  ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return !window->Converting(); }));
  EXPECT_EQ(Status(*window, 0), orv::ItemStatus::Successful);
  EXPECT_TRUE(fs::exists(folder / "one.doc"));
}

// Start on an empty list, and on a list with nothing checked, shows the matching message and
// starts nothing. With only row 1 checked, only row 1 converts; it becomes Successful and
// unchecked while row 0 stays Waiting. Afterwards the add button is enabled and Start reads
// "Start" again.
TEST_F(MainWindow, StartChecksTheListThenConvertsTheCheckedRows) {
  auto window = MakeWindow();
  window->sBitBtnStartClick();
  EXPECT_EQ(dialogs.Texts().back(), "Add at least one PDF file to the list!");
  const fs::path pdf = scratch / "one.pdf";
  orvtest::WriteFile(pdf, orvtest::TwoPagePdf());
  AddFiles(*window, {pdf, pdf});
  window->sButtonDeselectAllClick();
  window->sBitBtnStartClick();
  EXPECT_EQ(dialogs.Texts().back(), "Please select at least one PDF file from the list!");

  List(*window).item(1, 0)->setCheckState(Qt::Checked);
  orvtest::WriteFakeEngine(scratch, "");  // prints nothing: the row converted
  window->sBitBtnStartClick();
  // Converting is already true when Start returns; the run goes on while events are pumped.
  EXPECT_TRUE(window->Converting());
  ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return !window->Converting(); }));
  EXPECT_EQ(Status(*window, 0), orv::ItemStatus::Waiting);
  EXPECT_EQ(Status(*window, 1), orv::ItemStatus::Successful);
  EXPECT_FALSE(Checked(*window, 1)) << "a converted row is unchecked";
  EXPECT_TRUE(Find<QPushButton>(*window, "sBitBtnAddPDF")->isEnabled());
  EXPECT_EQ(Find<QPushButton>(*window, "sBitBtnStart")->text().toStdString(), "Start");
}

// The names in a case's question: {out} is the output folder, {in} the folder of the PDFs.
std::string Placed(std::string text, const fs::path& in, const fs::path& out) {
  // The search resumes after the inserted value, so a value containing a mark is not replaced
  // again. For example "{in}/b.doc" with in = /s/case3 gives "/s/case3/b.doc".
  for (const auto& [mark, value] : {std::pair{std::string("{in}"), in.string()}, {"{out}", out.string()}})
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  return text;
}

// Documents already there are replaced only after one Yes for the whole
// batch; No starts nothing. The question names the documents (the first
// five, then how many more) and where they are, in the singular for one.
// Rows left unchecked do not count.
TEST_F(MainWindow, ExistingDocumentsAreReplacedOnlyAfterOneYes) {
  // Each case gives the PDFs, the documents there before the run, whether an output folder is set,
  // whether the last row is unchecked and the expected question. The output folder question names
  // bare file names; beside the PDFs it names full paths.
  struct Case {
    std::vector<std::string> pdfs;      // all checked but the last when uncheckLast
    std::vector<std::string> existing;  // documents there before the batch
    bool outputFolder;
    bool uncheckLast;
    const char* question;
  };
  // Every question ends with this sentence after "Replace it? " or "Replace them? ".
  const char* const answer = "If you answer No, nothing is converted.";
  const Case cases[] = {
      {{"a", "b"}, {"a"}, true, false,
       "This document already exists in the output folder {out}:\r\na.doc\r\n\r\nReplace it? "},
      {{"a", "b", "c", "d"}, {"a", "b", "d"}, true, true,
       "2 documents already exist in the output folder {out}:\r\na.doc\r\nb.doc\r\n\r\nReplace them? "},
      {{"a", "b"}, {"b"}, false, false, "This document already exists beside its PDF file:\r\n{in}/b.doc\r\n\r\nReplace it? "},
      {{"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"}, true, false,
       "5 documents already exist in the output folder {out}:\r\na.doc\r\nb.doc\r\nc.doc\r\nd.doc\r\ne.doc\r\n"
       "\r\nReplace them? "},
      {{"a", "b", "c", "d", "e", "f", "g"}, {"g", "f", "e", "d", "c", "b", "a"}, false, false,
       "7 documents already exist beside their PDF files:\r\n{in}/a.doc\r\n{in}/b.doc\r\n{in}/c.doc\r\n{in}/d.doc\r\n"
       "{in}/e.doc\r\nand 2 more\r\n\r\nReplace them? "},
  };
  int number = 0;
  for (const Case& c : cases) {
    // Each case gets its own folder, case1 to case5, so documents of one case cannot turn up in
    // the next.
    const fs::path in = scratch / ("case" + std::to_string(++number));
    // Without an output folder the documents go beside the PDFs, so out is the PDFs' folder.
    const fs::path out = c.outputFolder ? in / "out" : in;
    fs::create_directories(out);
    std::vector<fs::path> pdfs;
    for (const std::string& name : c.pdfs) {
      pdfs.push_back(in / (name + ".pdf"));
      orvtest::WriteFile(pdfs.back(), orvtest::TwoPagePdf());
    }
    // "mine" marks a document that was there before, to tell it apart from the fake engine's
    // "document".
    for (const std::string& name : c.existing) orvtest::WriteFile(out / (name + ".doc"), "mine");
    fs::remove(scratch / "calls.log");
    dialogs.boxes.clear();
    auto window = MakeWindow();
    AddFiles(*window, pdfs);
    const int last = static_cast<int>(pdfs.size()) - 1;
    if (c.uncheckLast) List(*window).item(last, 0)->setCheckState(Qt::Unchecked);
    if (c.outputFolder) {
      dialogs.folders.push_back(out.string());
      // The click opens the folder dialog, which is answered from the queue with out.
      window->sFilenameEditOutputClick();
    }
    // Every engine run appends its second argument to calls.log, so a missing calls.log after No
    // proves the engine never ran.
    orvtest::WriteFakeEngine(scratch, "echo \"$2\" >> calls.log\n");
    const std::string question = Placed(c.question, in, out) + answer;

    // No answer is queued, so the question is answered No.
    window->sBitBtnStartClick();  // answered No
    ASSERT_EQ(dialogs.boxes.size(), 1u) << number;
    EXPECT_EQ(dialogs.boxes[0].text, question) << number;
    EXPECT_EQ(dialogs.boxes[0].kind, orv::TBoxKind::Confirmation) << number;
    EXPECT_EQ(dialogs.boxes[0].buttons, orv::TBoxButtons::YesNo) << number;
    EXPECT_FALSE(window->Converting()) << number;
    orvtest::PumpEventsFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(scratch / "calls.log")) << number << ": No starts nothing";
    for (const std::string& name : c.pdfs) {
      const bool was = std::find(c.existing.begin(), c.existing.end(), name) != c.existing.end();
      EXPECT_EQ(fs::exists(out / (name + ".doc")), was) << number << " " << name;
    }
    for (const std::string& name : c.existing) EXPECT_EQ(orvtest::ReadFile(out / (name + ".doc")), "mine") << name;
    EXPECT_EQ(Status(*window, 0), orv::ItemStatus::Waiting) << number;

    dialogs.answers.push_back(orv::TBoxAnswer::Yes);
    window->sBitBtnStartClick();
    ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return !window->Converting(); })) << number;
    // The Yes run asked the same question once: two texts in all, one per Start.
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>(2, question)) << number << ": one question a batch";
    for (int row = 0; row <= last; ++row) {
      // Only the last row may be left out, and only when unchecked; it keeps "mine" and stays
      // Waiting.
      const bool converted = row != last || !c.uncheckLast;
      const fs::path document = out / (c.pdfs[row] + ".doc");
      EXPECT_EQ(orvtest::ReadFile(document), converted ? "document" : "mine") << document;
      EXPECT_EQ(Status(*window, row), converted ? orv::ItemStatus::Successful : orv::ItemStatus::Waiting) << document;
    }

    // Nothing in the way: no question.
    for (const std::string& name : c.pdfs) fs::remove(out / (name + ".doc"));
    // All rows are checked again. With no documents in the way Start asks nothing, so the box
    // count stays at 2.
    window->sButtonSelectAllClick();
    window->sBitBtnStartClick();
    ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return !window->Converting(); })) << number;
    EXPECT_EQ(dialogs.boxes.size(), 2u) << number;
    EXPECT_EQ(orvtest::ReadFile(out / (c.pdfs[last] + ".doc")), "document") << number;
  }
}

// Two PDF files, a.pdf and b.pdf, in the folder.
std::vector<fs::path> TwoPdfs(const fs::path& folder) {
  std::vector<fs::path> pdfs;
  for (const char* name : {"a", "b"}) {
    pdfs.push_back(folder / (std::string(name) + ".pdf"));
    orvtest::WriteFile(pdfs.back(), orvtest::TwoPagePdf());
  }
  return pdfs;
}

// Stop asks first and warns only while a document is still being converted:
// a batch that ended while the question was up has nothing left to stop.
// Every row checked for a run waits from its start, so a row the stopped run
// never reached does not keep the green mark of an earlier run.
TEST_F(MainWindow, StopWarnsOnlyWhileTheBatchRunsAndRowsOfANewRunWait) {
  // A first run converts both rows. The second run is held on row 0 until scratch/go exists, and
  // Stop is answered Yes: row 0 finishes and row 1, never reached, is Waiting and still checked.
  // In the third run the batch ends while the Stop question is up, so no warning follows.
  const char* const cancel = "Are you sure you want to cancel the conversion?";
  const char* const warning = "Process will terminated after the current document conversion!";
  auto window = MakeWindow();
  AddFiles(*window, TwoPdfs(scratch));
  orvtest::WriteFakeEngine(scratch, "");
  window->sBitBtnStartClick();
  ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return !window->Converting(); }));
  ASSERT_EQ(Status(*window, 1), orv::ItemStatus::Successful);

  // A second run of both rows, stopped while the first converts.
  window->sButtonSelectAllClick();
  // The script loops until the test writes scratch/go, holding row 0 in Converting meanwhile.
  orvtest::WriteFakeEngine(scratch, "while [ ! -e go ]; do sleep 0.02; done\n");
  dialogs.boxes.clear();
  // Yes to replacing the documents the first run wrote, then Yes to the Stop question.
  dialogs.answers = {orv::TBoxAnswer::Yes, orv::TBoxAnswer::Yes};  // replace, then stop
  window->sBitBtnStartClick();
  ASSERT_TRUE(window->Converting());
  EXPECT_EQ(Status(*window, 1), orv::ItemStatus::Waiting) << "checked for the run: waiting from its start";
  ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return Status(*window, 0) == orv::ItemStatus::Converting; }));
  window->sBitBtnStartClick();
  // The warning is last, so the Yes came while a document was still converting.
  EXPECT_EQ(dialogs.Texts().back(), warning) << "the run goes on: Yes stops it after the current document";
  orvtest::WriteFile(scratch / "go", "");
  ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return !window->Converting(); }));
  EXPECT_EQ(Status(*window, 0), orv::ItemStatus::Successful);
  EXPECT_EQ(Status(*window, 1), orv::ItemStatus::Waiting) << "never reached: not converted";
  EXPECT_TRUE(Checked(*window, 1));

  // The batch ends while the question is up; Yes then has nothing to stop.
  fs::remove(scratch / "go");
  dialogs.boxes.clear();
  dialogs.answers = {orv::TBoxAnswer::Yes, orv::TBoxAnswer::Yes};  // replace, then stop
  // whileShown runs while a box is up. For the Stop question it releases the engine and pumps
  // until the batch ends, so the answer arrives after the run is over.
  dialogs.whileShown = [&](const orvtest::TShownBox& box) {
    if (box.text != cancel) return;
    orvtest::WriteFile(scratch / "go", "");
    EXPECT_TRUE(orvtest::PumpEventsUntil([&] { return !window->Converting(); }));
  };
  window->sBitBtnStartClick();
  ASSERT_TRUE(window->Converting());
  // The second click is the Stop request; its question is shown with the batch still running.
  window->sBitBtnStartClick();
  orvtest::PumpEventsFor(std::chrono::milliseconds(50));
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_EQ(dialogs.boxes.back().text, cancel) << "no warning once the batch has ended";
  EXPECT_TRUE(dialogs.boxes.back().closedByWindow) << "the question is closed when the batch ends";
  // Nothing was stopped, so row 1 was reached and converted as well.
  EXPECT_EQ(Status(*window, 1), orv::ItemStatus::Successful);
  // The hook is cleared so it fires on no later box.
  dialogs.whileShown = nullptr;
}

// The notice that the batch stops after the current document is closed when
// the batch ends, as the Stop question is: it would stay over an idle window.
TEST_F(MainWindow, StopNoticeStillUpWhenTheBatchEndsIsClosed) {
  const char* const notice = "Process will terminated after the current document conversion!";
  // The Stop question is answered Yes while row 0 is held, and the notice follows. While the
  // notice is up the hook releases the engine and waits until the batch ends. The window must
  // close the notice itself, and row 1 is never converted.
  auto window = MakeWindow();
  AddFiles(*window, TwoPdfs(scratch));
  orvtest::WriteFakeEngine(scratch, "while [ ! -e go ]; do sleep 0.02; done\n");
  dialogs.boxes.clear();
  // One answer, Yes to the Stop question; there is no replace question, as no documents exist yet.
  dialogs.answers = {orv::TBoxAnswer::Yes};  // stop
  dialogs.whileShown = [&](const orvtest::TShownBox& box) {
    if (box.text != notice) return;
    orvtest::WriteFile(scratch / "go", "");
    EXPECT_TRUE(orvtest::PumpEventsUntil([&] { return !window->Converting(); }));
  };
  window->sBitBtnStartClick();
  ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return Status(*window, 0) == orv::ItemStatus::Converting; }));
  window->sBitBtnStartClick();
  dialogs.whileShown = nullptr;
  // The boxes are the Stop question, then the notice.
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].text, notice);
  EXPECT_TRUE(dialogs.boxes[1].closedByWindow) << "the notice is closed when the batch ends";
  EXPECT_FALSE(window->Converting());
  EXPECT_EQ(Status(*window, 0), orv::ItemStatus::Successful);
  EXPECT_EQ(Status(*window, 1), orv::ItemStatus::Waiting) << "the stopped batch never reached it";
}

// Every text the window shows that names a file, itself or in the engine's
// line, shows the name as the file system has it, whatever its script.
TEST(ProEditionTexts, TextsNamingAFileShowTheNameInAnyScript) {
  using TBuild = std::function<std::string(const fs::path& pdf, const fs::path& doc)>;
  // Each row builds one text from a PDF path and a document path. Both the foreign folder name and
  // the foreign file name must show in it.
  struct Row {
    const char* text;
    TBuild build;
  };
  // The engine's message naming the document, as a failure line.
  auto engineLine = [](const fs::path& doc) {
    return "Cannot create file \"" + doc.string() + "\". Permission denied";
  };
  auto replaceQuestion = [](bool inOutputFolder) {
    // With the output folder set the question names the folder once; otherwise it names full
    // paths. Both forms must carry the names.
    return [inOutputFolder](const fs::path&, const fs::path& doc) {
      orv::TConversionOptions options;
      if (inOutputFolder) options.outputFolder = doc.parent_path().string();
      return orv::ReplaceQuestion({doc.string()}, options);
    };
  };
  const Row rows[] = {
      {"replace question, output folder", replaceQuestion(true)},
      {"replace question, beside the PDF", replaceQuestion(false)},
      {"damaged file", [](const fs::path& pdf, const fs::path&) { return orv::DamagedFileText(pdf); }},
      {"password query", [](const fs::path& pdf, const fs::path&) { return orv::PasswordPrompt(pdf); }},
      {"page range query", [](const fs::path& pdf, const fs::path&) { return orv::PageRangePrompt(pdf); }},
      {"preview of a damaged file",
       [](const fs::path& pdf, const fs::path&) { return orv::OpenFailureText(pdf, orv::pdx::kPdxErrorUnreadable); }},
      {"preview of a file gone",
       [](const fs::path& pdf, const fs::path&) { return orv::OpenFailureText(pdf.string() + ".gone", 0); }},
      {"preview with a password that no longer opens it",
       [](const fs::path& pdf, const fs::path&) { return orv::OpenFailureText(pdf, orv::pdx::kPdxErrorPassword); }},
      {"engine's line",
       [&](const fs::path&, const fs::path& doc) {
         // The engine path holds no foreign characters, so the names can only reach the text
         // through the engine's line.
         return orv::EngineFailureText({orv::TProgramEnd::Exited, 1, engineLine(doc)}, "/opt/QuenzorEngine.bin");
       }},
      {"engine not started",
       [](const fs::path& pdf, const fs::path& doc) {
         // A default program end is the "not started" case. The program path is built from the
         // document's folder and the PDF's stem, so both foreign names are in it.
         return orv::EngineFailureText({}, (doc.parent_path() / pdf.stem()).string());
       }},
      {"document missing", [](const fs::path&, const fs::path& doc) { return orv::MissingDocumentText(doc); }},
      {"document written earlier",
       [](const fs::path& pdf, const fs::path& doc) { return orv::AlreadyWrittenText(doc, pdf); }},
      {"row failed, batch stopped",
       [&](const fs::path& pdf, const fs::path& doc) { return orv::FailedRowText(pdf, engineLine(doc)); }},
  };
  const fs::path scratch = orvtest::ScratchDir();
  // Each foreign name gets its own folder under scratch, holding a PDF named with the foreign file
  // name.
  for (const orvtest::TForeignName& foreign : orvtest::kForeignNames) {
    const fs::path folder = scratch / foreign.name;
    fs::create_directories(folder);
    const fs::path pdf = folder / (std::string(foreign.file) + ".pdf");
    // Only a header is written so the path exists; every text is built from the paths.
    orvtest::WriteFile(pdf, "%PDF-1.4 damaged");
    const fs::path doc = folder / (std::string(foreign.file) + ".doc");
    for (const Row& row : rows) {
      const std::string text = row.build(pdf, doc);
      EXPECT_TRUE(orvtest::ShowsName(text, foreign.name) && orvtest::ShowsName(text, foreign.file))
          << foreign.script << ", " << row.text << ": " << text;
    }
  }
}

// The engine's line naming a file shows the name as the file system has it,
// in the row's tooltip and in the box that ends the batch at the row.
TEST_F(MainWindow, EnginesLineShowsFileNamesInAnyScript) {
  // ${3#-o } strips the leading "-o " from the engine's third argument, so the line names the
  // document path. With Stop on error the failure ends the batch with one box.
  orvtest::WriteFakeEngine(scratch, "echo \"Cannot create file \\\"${3#-o }\\\". Permission denied\"\n");
  for (const orvtest::TForeignName& foreign : orvtest::kForeignNames) {
    const fs::path folder = scratch / foreign.name;
    fs::create_directories(folder);
    const fs::path pdf = folder / (std::string(foreign.file) + ".pdf");
    orvtest::WriteFile(pdf, orvtest::TwoPagePdf());
    dialogs.boxes.clear();
    auto window = MakeWindow();
    AddFiles(*window, {pdf});
    // Stop on error makes the failed row end the batch with a box.
    Find<QCheckBox>(*window, "sCheckBoxStopOnError")->setChecked(true);
    window->sBitBtnStartClick();
    ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return !window->Converting(); })) << foreign.script;
    // The tooltip holds the engine's line, so the names are looked for after UTF-8 decoding.
    const QString tooltip = List(*window).item(0, 0)->toolTip();
    for (const char* part : {foreign.name, foreign.file})
      EXPECT_TRUE(tooltip.contains(QString::fromUtf8(part))) << foreign.script << ": " << tooltip.toStdString();
    ASSERT_EQ(dialogs.boxes.size(), 1u) << foreign.script;
    const std::string& box = dialogs.boxes[0].text;
    EXPECT_TRUE(orvtest::ShowsName(box, foreign.name) && orvtest::ShowsName(box, foreign.file))
        << foreign.script << ": " << box;
  }
}

// A failed row says why in its tooltip, also when no box showed it.
TEST_F(MainWindow, FailedRowCarriesTheEnginesTextAsItsTooltip) {
  const fs::path pdf = scratch / "one.pdf";
  orvtest::WriteFile(pdf, orvtest::TwoPagePdf());
  auto window = MakeWindow();
  AddFiles(*window, {pdf});
  // The echoed line is the engine's output and becomes the failure reason. The row turns
  // Unsuccessful, and all four columns carry the line as their tooltip.
  orvtest::WriteFakeEngine(scratch, "echo 'Unsupported encryption method'\n");
  window->sBitBtnStartClick();
  ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return !window->Converting(); }));
  EXPECT_EQ(Status(*window, 0), orv::ItemStatus::Unsuccessful);
  EXPECT_TRUE(dialogs.boxes.empty()) << "without Stop on error no box comes up";
  // Every column's item carries the tooltip, not only the first.
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(List(*window).item(0, column)->toolTip().toStdString(), "Unsupported encryption method") << column;

  orvtest::WriteFakeEngine(scratch, "");
  dialogs.answers.push_back(orv::TBoxAnswer::Yes);  // the failed run left a document to replace
  window->sBitBtnStartClick();
  ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return !window->Converting(); }));
  EXPECT_EQ(Status(*window, 0), orv::ItemStatus::Successful);
  EXPECT_TRUE(List(*window).item(0, 0)->toolTip().isEmpty()) << "a converted row has nothing to explain";
}

// The Ctrl shortcuts and Start follow the running job: while a job runs the
// adding commands and Exit do nothing; Start stops a reading job at once
// and asks before it stops a conversion; Ctrl+O acts on an empty list only,
// Ctrl+S on a list with rows only.
TEST_F(MainWindow, ShortcutsAndStartFollowTheRunningJob) {
  auto window = MakeWindow();
  window->show();
  // Sends a Ctrl+key press to FormShortCut and returns whether it was handled.
  auto ctrl = [&](Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    return window->FormShortCut(press);
  };
  // With an empty list Ctrl+S is handled but opens no save dialog; asked records each dialog
  // opened.
  EXPECT_TRUE(ctrl(Qt::Key_S));
  EXPECT_TRUE(dialogs.asked.empty()) << "Ctrl+S with an empty list";

  const std::string big = (orvtest::CorpusDir() / "GeoTopo-komprimiert.pdf").string();
  // Forty copies of a large corpus file keep the reading job busy while the keys are tried.
  dialogs.openFileSets.push_back(std::vector<std::string>(40, big));
  window->sBitBtnAddPDFClick();
  ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return List(*window).rowCount() > 0; }));
  ASSERT_TRUE(window->Reading());
  // A, F and W are handled while reading, yet no dialog opens and the window stays: the one asked
  // entry comes from the add click.
  for (Qt::Key key : {Qt::Key_A, Qt::Key_F, Qt::Key_W}) EXPECT_TRUE(ctrl(key));
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"open files"}) << "Ctrl+A and Ctrl+F while reading";
  EXPECT_TRUE(window->isVisible()) << "Ctrl+W while reading";
  window->sBitBtnStartClick();
  ASSERT_TRUE(WaitForReadingEnd(*window));
  // Fewer than 40 rows shows Start cut the reading job short.
  EXPECT_LT(List(*window).rowCount(), 40) << "Start stopped the reading job";
  EXPECT_TRUE(dialogs.boxes.empty()) << "without a question";

  EXPECT_TRUE(ctrl(Qt::Key_O));
  // With rows listed Ctrl+O opens nothing, so asked still holds one entry.
  EXPECT_EQ(dialogs.asked.size(), 1u) << "Ctrl+O with rows listed";
  // nullopt cancels the save dialog, so nothing is written.
  dialogs.saveFiles.push_back(std::nullopt);
  EXPECT_TRUE(ctrl(Qt::Key_S));
  EXPECT_EQ(dialogs.asked.back(), "save") << "Ctrl+S with rows listed";

  dialogs.answers.push_back(orv::TBoxAnswer::Yes);
  window->sBitBtnClearClick();
  const fs::path pdf = scratch / "one.pdf";
  orvtest::WriteFile(pdf, orvtest::TwoPagePdf());
  AddFiles(*window, {pdf});
  orvtest::WriteFakeEngine(scratch, "while [ ! -e go ]; do sleep 0.02; done\n");
  window->sBitBtnStartClick();
  ASSERT_TRUE(window->Converting());
  const size_t asked = dialogs.asked.size();
  for (Qt::Key key : {Qt::Key_A, Qt::Key_F, Qt::Key_W}) EXPECT_TRUE(ctrl(key));
  // While converting, Ctrl+A and Ctrl+F open no dialog.
  EXPECT_EQ(dialogs.asked.size(), asked) << "Ctrl+A and Ctrl+F while converting";
  EXPECT_TRUE(window->isVisible()) << "Ctrl+W while converting";
  // No answer is queued, so the cancel question is answered No.
  window->sBitBtnStartClick();  // the question, answered No
  EXPECT_EQ(dialogs.Texts().back(), "Are you sure you want to cancel the conversion?");
  EXPECT_TRUE(window->Converting()) << "No keeps the batch going";
  orvtest::WriteFile(scratch / "go", "");
  ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return !window->Converting(); }));
  EXPECT_EQ(Status(*window, 0), orv::ItemStatus::Successful);
}

TEST_F(MainWindow, ClosingDuringAReadingJobStopsItAndWaits) {
  std::vector<fs::path> files(40, orvtest::CorpusDir() / "GeoTopo-komprimiert.pdf");
  auto window = MakeWindow();
  // Forty paths are queued as one answer to the open-files dialog.
  dialogs.openFileSets.push_back({});
  for (const auto& file : files) dialogs.openFileSets.back().push_back(file.string());
  window->sBitBtnAddPDFClick();
  ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return List(*window).rowCount() > 0; }));
  window.reset();  // must neither hang nor leave the job calling into a gone window
  // Events are pumped after the window is gone, so any call the job still posts would run here.
  orvtest::PumpEventsFor(std::chrono::milliseconds(100));
}

TEST_F(MainWindow, AboutAndCommandLineBoxesCarryTheProTexts) {
  auto window = MakeWindow();
  // The about box carries the pro product name, version 2.3, the website text and description, and
  // no click-through; nothing is opened.
  window->sBitBtnAboutClick();
  ASSERT_EQ(dialogs.aboutTexts.size(), 1u);
  EXPECT_EQ(dialogs.aboutTexts[0].productName, "Quenzor Orvandel Pro");
  EXPECT_EQ(dialogs.aboutTexts[0].version, "2.3");
  EXPECT_EQ(dialogs.aboutTexts[0].linkText, "http://www.orvandel.example/");
  EXPECT_EQ(dialogs.aboutTexts[0].description, "Professional Orvandel/DOC document\r\nconversion tool.");
  EXPECT_EQ(dialogs.aboutTexts[0].clicks, orv::TAboutClicks::None) << "the pro box has no click-through";
  EXPECT_TRUE(shell.opened.empty());

  window->CommandLineClick();  // Cancel
  EXPECT_EQ(dialogs.Texts().back(),
            "About command-line support\r\n\r\n  To command-line usage launch OrvandelCL.exe\r\n"
            "  to see how it works or please visit this website:\r\n\r\n  http://www.orvandel.example/\r\n");
  EXPECT_TRUE(shell.opened.empty());
  // Ok opens the website through the shell, which records each address opened.
  dialogs.answers.push_back(orv::TBoxAnswer::Ok);
  window->CommandLineClick();
  EXPECT_EQ(shell.opened, std::vector<std::string>{"http://www.orvandel.example/"});
}

TEST_F(MainWindow, MissingVersionStopsTheStart) {
  // The registry file holds only its header line, so no version can be read and the start fails
  // with a reinstall message.
  orvtest::WriteFile(scratch / "registry.reg", "REGEDIT4\n");
  auto window = MakeWindow();
  EXPECT_TRUE(window->StartupFailed());
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Could not determinated the application's\r\nversion number!"
                                                      "\r\n\r\nPlease re-install this software!\r\n"});
}

// The start-up check with the pro values: product 9, the menu item alone
// shows the video, and the prompt ends with one more line break.
TEST_F(MainWindow, StartupCheckShowsTheVideoItemAndOffersANewerVersion) {
  // The service is asked twice, first about the video and then about the version. The video item
  // shows unless the answer is "false"; an empty answer also shows it. An upgrade is offered only
  // for a greater version: "2.4" is shown as 2.40 and is above 2.3, while "2.10" is read as 2.1
  // and is below it.
  struct Case {
    const char* videoAnswer;
    const char* versionAnswer;
    bool videoShown;
    std::vector<std::string> boxes;
    const char* why;
  };
  const Case cases[] = {
      {"abc123", "false", true, {}, "a video answer"},
      {"", "2.3", true, {}, "an empty video answer counts; the installed version is no upgrade"},
      {"false", "2.4",
       false,
       {"Newer Quenzor Orvandel Pro available!\r\nVersion number: 2.40\r\n\r\nWould you like to upgrade now?\r\n"},
       "a newer version"},
      {"false", "2.10", false, {}, "versions compare as numbers: 2.10 is older than 2.3"},
      {"false", "false", false, {}, "nothing"},
  };
  for (const auto& c : cases) {
    // The local server answers the requests in turn from this list: the video answer, then the
    // version.
    orvtest::TLocalHttpServer server({{200, c.videoAnswer}, {200, c.versionAnswer}});
    // The recorder is reset per case, so each case's boxes are its own.
    dialogs = {};
    auto window = MakeWindow(server.HostAndPort());
    auto* video = Find<QAction>(*window, "Video1");
    ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return server.Requests().size() == 2; })) << c.why;
    // What the answers bring is waited for; where they bring nothing, a late
    // box or video would show within the pause.
    auto shown = [&] { return video->isVisible() == c.videoShown && dialogs.boxes.size() == c.boxes.size(); };
    // Cases that expect a box or the video wait for it. The others pump two seconds, so a late box
    // or video still shows up and fails.
    if (c.videoShown || !c.boxes.empty()) {
      ASSERT_TRUE(orvtest::PumpEventsUntil(shown)) << c.why;
    } else {
      orvtest::PumpEventsFor(std::chrono::seconds(2));
    }
    EXPECT_EQ(video->isVisible(), c.videoShown) << c.why;
    EXPECT_EQ(dialogs.Texts(), c.boxes) << c.why;
    // Both requests post product_id=9.
    for (const auto& request : server.Requests()) EXPECT_EQ(request.body, "product_id=9") << c.why;
  }
}

TEST_F(MainWindow, UpgradeYesOpensTheWebsiteAndTheVideoItemItsPlayPage) {
  // A newer version with Yes queued: the upgrade box is a Yes/No confirmation and opens the
  // website. The video item appears once the service answers, and triggering it opens the
  // website's play page.
  orvtest::TLocalHttpServer server({{200, "abc123"}, {200, "9.9"}});
  dialogs.answers.push_back(orv::TBoxAnswer::Yes);
  auto window = MakeWindow(server.HostAndPort());
  auto* video = Find<QAction>(*window, "Video1");
  // Checked right after construction, before any event is pumped.
  EXPECT_FALSE(video->isVisible()) << "hidden until the service answers";
  ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return !dialogs.boxes.empty(); }));
  EXPECT_EQ(dialogs.boxes[0].kind, orv::TBoxKind::Confirmation);
  EXPECT_EQ(dialogs.boxes[0].buttons, orv::TBoxButtons::YesNo);
  EXPECT_EQ(shell.opened, std::vector<std::string>{"http://www.orvandel.example/"});
  ASSERT_TRUE(video->isVisible());
  video->trigger();
  EXPECT_EQ(shell.opened.back(), "http://www.orvandel.example/?playvideo");
}

TEST_F(MainWindow, FailedStartAsksTheServiceNothing) {
  // A failed start must not contact the service: 300 ms of events bring no request, and the
  // version message is the only box.
  orvtest::TLocalHttpServer server({{200, "abc"}, {200, "9.9"}});
  orvtest::WriteFile(scratch / "registry.reg", "REGEDIT4\n");
  auto window = MakeWindow(server.HostAndPort());
  ASSERT_TRUE(window->StartupFailed());
  orvtest::PumpEventsFor(std::chrono::milliseconds(300));
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(MainWindow, ClosingWhileTheServiceIsSlowReturnsPromptly) {
  // The server holds its answer for 30 seconds. Destroying the window must not wait for it: it
  // returns within 3 seconds and shows no box.
  orvtest::TLocalHttpServer server({{200, "abc", std::chrono::seconds(30)}});
  auto window = MakeWindow(server.HostAndPort());
  ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return server.Requests().size() == 1; }));
  const auto start = std::chrono::steady_clock::now();
  window.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
