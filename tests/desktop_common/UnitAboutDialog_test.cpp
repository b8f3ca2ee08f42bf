/*
 * Tests drive TAboutDialog through its modal Execute call and check the word it returns.
 * ExecuteWith queues an action that runs once the modal loop is serving events. It also arms a
 * timer that rejects a dialog still open after kGiveUpMs, so a dialog that ignores the action
 * fails the test instead of hanging it. Find and ClickOn reach child widgets by object name, so
 * every test depends on those names. The cases check that closing returns an empty word and that
 * clicks on the logo or labels return "gotoweb", and they also check the shown texts, the cursors
 * and the TAboutClicks::None mode.
 */
#include "UnitAboutDialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

namespace orv {
namespace {

// Delay after which ExecuteWith rejects a dialog that is still open; reaching it sets gaveUp and
// fails the test.
constexpr int kGiveUpMs = 5000;

// Runs the dialog modally and does action once it is shown; a dialog that
// does not close is closed after a while, and that is reported.
std::string ExecuteWith(TAboutDialog& dialog, const std::function<void(TAboutDialog&)>& action) {
  bool gaveUp = false;
  // A zero-delay timer fires only when the event loop runs, which here is inside Execute, so the
  // action sees the dialog already shown.
  QTimer::singleShot(0, &dialog, [&] { action(dialog); });
  // Both timers use the dialog as their context, so Qt drops them if the dialog is destroyed
  // before they fire.
  QTimer::singleShot(kGiveUpMs, &dialog, [&] {
    gaveUp = true;
    dialog.done(QDialog::Rejected);
  });
  std::string word = dialog.Execute();
  EXPECT_FALSE(gaveUp) << "the dialog did not close";
  return word;
}

template <typename Widget>
Widget* Find(TAboutDialog& dialog, const char* name) {
  auto* widget = dialog.findChild<Widget*>(name);
  // A missing name fails the test but still returns null, so callers that continue must check the
  // pointer.
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

void ClickOn(TAboutDialog& dialog, const char* name) {
  if (auto* widget = Find<QWidget>(dialog, name)) QTest::mouseClick(widget, Qt::LeftButton);
}

TEST(AboutDialog, ClosingWithoutClickingThroughLeavesTheWordEmpty) {
  struct Case {
    const char* how;
    std::function<void(TAboutDialog&)> action;
  };
  const Case cases[] = {
      {"OK button", [](TAboutDialog& d) { ClickOn(d, "sBitBtnOK"); }},
      {"Escape", [](TAboutDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close button", [](TAboutDialog& d) { d.close(); }},
      {"right button on a label",
       [](TAboutDialog& d) {
         // A right click must not count as a click-through; the OK click afterwards ends the case
         // with an empty word.
         QTest::mouseClick(Find<QWidget>(d, "sLabel2"), Qt::RightButton);
         ClickOn(d, "sBitBtnOK");
       }},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh dialog, because every action closes the one it runs on.
    TAboutDialog dialog;
    EXPECT_EQ(ExecuteWith(dialog, c.action), "") << c.how;
  }
}

TEST(AboutDialog, AClickOnTheLogoOrAnyLabelReturnsGoToWeb) {
  for (const char* name : {"ImageAppLogo", "sLabelSoftwareName", "sLabel1", "sLabel2", "sLabelDescription"}) {
    TAboutDialog dialog;
    EXPECT_EQ(ExecuteWith(dialog, [name](TAboutDialog& d) { ClickOn(d, name); }), "gotoweb") << name;
  }
}

TEST(AboutDialog, ShowsTheTextsDecodedFromTheCodePage) {
  TAboutDialog dialog;
  // The literal is split so that the 0 is not read as part of the \x80 escape; the description
  // check below expects that byte shown as U+20AC.
  dialog.SetTexts("Free Orvandel", "1.5", "http://www.orvandel.example/",
                  "Costs \x80"
                  "0");
  QString caption;
  std::map<std::string, QString> shown;
  bool boldName = false;
  bool okHasFocus = false;
  // Values are copied out while the dialog is shown, and accept then ends Execute.
  ExecuteWith(dialog, [&](TAboutDialog& d) {
    caption = d.windowTitle();
    for (const char* name : {"sLabelSoftwareName", "sLabel1", "sLabel2", "sLabelDescription"})
      shown[name] = Find<QLabel>(d, name)->text();
    boldName = Find<QLabel>(d, "sLabelSoftwareName")->font().bold();
    okHasFocus = d.focusWidget() == Find<QPushButton>(d, "sBitBtnOK");
    d.accept();
  });
  EXPECT_EQ(caption, "About Free Orvandel");
  EXPECT_EQ(shown["sLabelSoftwareName"], "Free Orvandel 1.5");
  EXPECT_TRUE(shown["sLabel1"].contains("Velmora"));
  EXPECT_EQ(shown["sLabel2"], "http://www.orvandel.example/");
  EXPECT_EQ(shown["sLabelDescription"], QString::fromUtf8("Costs \u20AC0"));
  EXPECT_TRUE(boldName);
  EXPECT_TRUE(okHasFocus);
}

TEST(AboutDialog, EveryClickableControlShowsAHandCursor) {
  TAboutDialog dialog;
  for (const char* name : {"ImageAppLogo", "sLabelSoftwareName", "sLabel1", "sLabel2", "sLabelDescription"}) {
    if (auto* widget = Find<QWidget>(dialog, name)) {
      EXPECT_EQ(widget->cursor().shape(), Qt::PointingHandCursor) << name;
    }
  }
  auto* logo = Find<QLabel>(dialog, "ImageAppLogo");
  ASSERT_NE(logo, nullptr);
  EXPECT_FALSE(logo->pixmap().isNull());
}

TEST(AboutDialog, PlainLabelsNeitherCloseTheBoxNorShowAHandCursor) {
  for (const char* name : {"ImageAppLogo", "sLabelSoftwareName", "sLabel1", "sLabel2", "sLabelDescription"}) {
    TAboutDialog dialog(nullptr, TAboutClicks::None);
    bool stillOpen = false;
    Qt::CursorShape cursor = Qt::PointingHandCursor;
    const std::string word = ExecuteWith(dialog, [&](TAboutDialog& d) {
      ClickOn(d, name);
      // QTest::mouseClick delivers the click synchronously, so a click that closed the box would
      // already have hidden it here.
      stillOpen = d.isVisible();
      if (auto* widget = Find<QWidget>(d, name)) cursor = widget->cursor().shape();
      ClickOn(d, "sBitBtnOK");
    });
    EXPECT_TRUE(stillOpen) << name;
    EXPECT_EQ(word, "") << name;
    EXPECT_NE(cursor, Qt::PointingHandCursor) << name;
  }
}

}  // namespace
}  // namespace orv
