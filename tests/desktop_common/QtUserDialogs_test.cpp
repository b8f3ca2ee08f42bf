/*
 * Tests TQtUserDialogs by answering its modal Qt dialogs from a polling timer, because each call
 * blocks in its own event loop until the dialog closes. Each test arms WhenShown before making the
 * call. The timer finds the active modal widget of the expected type and acts on it, and the test
 * then checks what was shown and what the call returned. Names in several scripts are checked to
 * pass through boxes and queries unchanged.
 */
#include "QtUserDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "ForeignNames.h"
#include "QtTestApp.h"
#include "TestPaths.h"

namespace orvtest {
namespace {

namespace fs = std::filesystem;
using orv::TBoxAnswer;
using orv::TBoxButtons;
using orv::TBoxKind;

// Runs act on the modal dialog of type T once it is up.
template <typename T>
void WhenShown(std::function<void(T&)> act) {
  // The timer lives on the heap with no parent, so it outlives this function until the modal
  // call's event loop runs it; it deletes itself after acting.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    // Polls every 10 ms until a modal widget of type T is active, so arming the timer before the
    // blocking call is enough. If none appears, the timer keeps polling.
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      // The timer is stopped before act runs, so each arming acts on just one dialog.
      timer->stop();
      timer->deleteLater();
      act(*dialog);
    }
  });
  timer->start();
}

TEST(QtUserDialogs, MessageBoxShowsTheTextAndMapsTheAnswer) {
  struct Case {
    TBoxKind kind;
    TBoxButtons buttons;
    QMessageBox::StandardButton pressed;  // NoButton: Escape
    TBoxAnswer answer;
    QMessageBox::Icon icon;
  };
  const Case cases[] = {
      {TBoxKind::Warning, TBoxButtons::Ok, QMessageBox::Ok, TBoxAnswer::Ok, QMessageBox::Warning},
      {TBoxKind::Error, TBoxButtons::Ok, QMessageBox::Ok, TBoxAnswer::Ok, QMessageBox::Critical},
      {TBoxKind::Information, TBoxButtons::OkCancel, QMessageBox::Cancel, TBoxAnswer::Cancel,
       QMessageBox::Information},
      {TBoxKind::Information, TBoxButtons::OkCancel, QMessageBox::NoButton, TBoxAnswer::Cancel,
       QMessageBox::Information},
      {TBoxKind::Confirmation, TBoxButtons::YesNo, QMessageBox::Yes, TBoxAnswer::Yes, QMessageBox::Question},
      {TBoxKind::Confirmation, TBoxButtons::YesNo, QMessageBox::NoButton, TBoxAnswer::No, QMessageBox::Question},
  };
  QWidget owner;
  orv::TQtUserDialogs dialogs;
  for (const auto& c : cases) {
    QString shownText;
    QWidget* shownOwner = nullptr;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
      shownText = box.text();
      shownOwner = box.parentWidget();
      shownIcon = box.icon();
      // NoButton means Escape: reject gives the box's escape answer, which is Cancel or No in
      // these cases.
      if (c.pressed == QMessageBox::NoButton)
        box.reject();
      else
        box.button(c.pressed)->click();
    });
    // UTF-8 with CR LF.
    EXPECT_EQ(dialogs.ShowMessage(&owner, c.kind, "Donate\r\n\u20ac15.00", c.buttons), c.answer);
    // The box shows LF line ends, so the CR LF in the call is reduced to LF while the euro sign
    // survives.
    EXPECT_EQ(shownText, QString::fromUtf8("Donate\n\u20ac15.00"));
    EXPECT_EQ(shownOwner, &owner);
    EXPECT_EQ(shownIcon, c.icon);
  }
}

// The window closes a question that lost its point; a box with another text
// stays up.
TEST(QtUserDialogs, CloseMessageClosesTheOpenBoxWithThatTextAsEscapeWould) {
  QWidget owner;
  orv::TQtUserDialogs dialogs;
  bool otherTextKeptItOpen = false;
  WhenShown<QMessageBox>([&](QMessageBox& box) {
    dialogs.CloseMessage(&owner, "Another question?");
    otherTextKeptItOpen = box.isVisible();
    // Only the exact text, CR LF included, matches the open box and closes it.
    dialogs.CloseMessage(&owner, "Cancel it?\r\nReally?");
    if (box.isVisible()) box.button(QMessageBox::Yes)->click();  // left up: the test's own answer
  });
  // Closing counts as Escape, so the question answers No rather than the Yes the timer would have
  // pressed.
  EXPECT_EQ(dialogs.ShowMessage(&owner, TBoxKind::Confirmation, "Cancel it?\r\nReally?", TBoxButtons::YesNo),
            TBoxAnswer::No);
  EXPECT_TRUE(otherTextKeptItOpen);
  dialogs.CloseMessage(&owner, "Cancel it?\r\nReally?");  // none open: nothing happens
}

TEST(QtUserDialogs, PasswordQueryMasksItsFieldAndAnswersInTheCodePage) {
  orv::TQtUserDialogs dialogs;
  QLineEdit::EchoMode echo = QLineEdit::Normal;
  QString label;
  WhenShown<QInputDialog>([&](QInputDialog& dialog) {
    echo = dialog.textEchoMode();
    label = dialog.labelText();
    dialog.setTextValue(QString::fromUtf8("p\u20acss"));
    dialog.accept();
  });
  // The prompt's CR LF becomes LF, and the euro typed as Unicode comes back as the single
  // code-page byte 0x80.
  EXPECT_EQ(dialogs.AskPassword(nullptr, "Password needed", "Enter it:\r\n"), std::string("p\x80ss"));
  EXPECT_EQ(echo, QLineEdit::Password);
  EXPECT_EQ(label, "Enter it:\n");

  WhenShown<QInputDialog>([](QInputDialog& dialog) { dialog.reject(); });
  // A cancelled query answers nullopt.
  EXPECT_EQ(dialogs.AskPassword(nullptr, "Password needed", "Enter it:"), std::nullopt);
}

// A box or a query that names a file shows the name as the file system has
// it, whatever its script.
TEST(QtUserDialogs, BoxesAndQueriesShowFileNamesInAnyScript) {
  orv::TQtUserDialogs dialogs;
  for (const TForeignName& foreign : kForeignNames) {
    // The name sits inside a path in a message that also holds CR LF, so decoding must keep every
    // script intact.
    const std::string text = std::string("Cannot create file \"/tmp/") + foreign.name + "/a.doc\".\r\nNo such file";
    const QString expected = QString::fromUtf8(foreign.name);
    QString shown;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
      shown = box.text();
      box.reject();
    });
    dialogs.ShowMessage(nullptr, TBoxKind::Error, text, TBoxButtons::Ok);
    EXPECT_TRUE(shown.contains(expected)) << foreign.script << ": message " << shown.toStdString();
    auto labelOfQuery = [&](const std::function<void()>& ask) {
      WhenShown<QInputDialog>([&](QInputDialog& dialog) {
        shown = dialog.labelText() + dialog.windowTitle();
        dialog.reject();
      });
      ask();
      return shown;
    };
    // The name is both the caption and part of the prompt, so it must appear twice across the
    // label and the title.
    EXPECT_EQ(labelOfQuery([&] { dialogs.AskPassword(nullptr, foreign.name, text); }).count(expected), 2)
        << foreign.script << ": password query " << shown.toStdString();
    EXPECT_EQ(labelOfQuery([&] { dialogs.AskText(nullptr, foreign.name, text, {}); }).count(expected), 2)
        << foreign.script << ": text query " << shown.toStdString();
  }
}

TEST(QtUserDialogs, FileDialogsUseTheFilterAndTheDefaultExtension) {
  fs::path folder = ScratchDir();
  orv::TQtUserDialogs dialogs;
  QStringList filters;
  QString suffix;
  WhenShown<QFileDialog>([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    suffix = dialog.defaultSuffix();
    // Setting the folder inside the dialog gives the result a known directory.
    dialog.setDirectory(QString::fromStdString(folder.string()));
    // selectFile leaves the name field alone while it has the focus, which
    // depends on what earlier tests left active: type the name instead.
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("report"));
    // accept() is protected in the file dialog, but still a slot.
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  auto chosen = dialogs.ChooseSaveFile(nullptr, "Office Word Document (*.doc)|*.doc", ".doc");
  // The filter comes as description|pattern, and only the part before the bar becomes the name
  // filter. The default extension loses its dot.
  EXPECT_EQ(filters, QStringList{"Office Word Document (*.doc)"});
  EXPECT_EQ(suffix, "doc");
  // Typing just "report" yields the full path, with .doc appended from the default suffix.
  EXPECT_EQ(chosen, (folder / "report.doc").string());

  WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  // A rejected file dialog answers nullopt.
  EXPECT_EQ(dialogs.ChooseOpenFile(nullptr, "Portable Document Format (*.pdf)|*.pdf", ".pdf"), std::nullopt);
}

TEST(QtUserDialogs, FileDialogsShowTheGivenTitle) {
  orv::TQtUserDialogs dialogs;
  QString title;
  auto cancelNoting = [&title](QFileDialog& dialog) {
    title = dialog.windowTitle();
    dialog.reject();
  };
  WhenShown<QFileDialog>(cancelNoting);
  dialogs.ChooseOpenFile(nullptr, "List Text File (*.lst)|*.lst", ".lst", "Open PDF file list");
  EXPECT_EQ(title, "Open PDF file list");
  WhenShown<QFileDialog>(cancelNoting);
  dialogs.ChooseSaveFile(nullptr, "List Text File (*.lst)|*.lst", ".lst", "Save PDF file list");
  EXPECT_EQ(title, "Save PDF file list");
}

// The box's labels close it with "gotoweb" only when the caller asks for
// clickable labels.
TEST(QtUserDialogs, AboutBoxLabelsClickThroughOnlyWhenAsked) {
  struct Case {
    orv::TAboutClicks clicks;
    std::string word;
  };
  // The empty word is what ShowAbout returns when no label click closed the box.
  const Case cases[] = {{orv::TAboutClicks::GoToWeb, orv::kAboutGoToWeb}, {orv::TAboutClicks::None, ""}};
  orv::TQtUserDialogs dialogs;
  for (const auto& c : cases) {
    WhenShown<QDialog>([](QDialog& dialog) {
      // The click closes the box only when clicks go through. Otherwise the box stays up and is
      // rejected here, so the call can return.
      QTest::mouseClick(dialog.findChild<QWidget*>("sLabel2"), Qt::LeftButton);
      if (dialog.isVisible()) dialog.reject();
    });
    EXPECT_EQ(dialogs.ShowAbout(nullptr, {"Quenzor Orvandel Pro", "2.3", "http://www.orvandel.example/", "Tool.",
                                          c.clicks}),
              c.word);
  }
}

}  // namespace
}  // namespace orvtest
