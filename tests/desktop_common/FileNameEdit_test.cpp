/*
 * Tests TFileNameEdit's input rules through synthetic drops and input events. The edit takes the
 * first local file URL from a drop and refuses links and plain text. It ignores typing, and it
 * calls its click handler for a left click only while it is enabled.
 */
#include "FileNameEdit.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "FileDrop.h"
#include "QtTestApp.h"

namespace orvtest {
namespace {

TEST(FileNameEdit, TakesOnlyDroppedLocalFiles) {
  struct Case {
    QList<QUrl> urls;
    QString text;
    bool taken;
    const char* why;
  };
  const Case cases[] = {
      {{QUrl::fromLocalFile("/data/in put.pdf")}, {}, true, "a local file"},
      {{QUrl("https://example.com/a.pdf"), QUrl::fromLocalFile("/data/b.pdf")}, {}, true, "the first local file"},
      {{QUrl("https://example.com/a.pdf")}, {}, false, "a web link"},
      {{}, QStringLiteral("/data/typed.pdf"), false, "plain text"},
  };
  for (const auto& c : cases) {
    orv::TFileNameEdit edit;
    edit.setText(QStringLiteral("before"));
    QMimeData data;
    if (!c.urls.isEmpty()) data.setUrls(c.urls);
    if (!c.text.isEmpty()) data.setText(c.text);
    EXPECT_EQ(Drop(edit, data), c.taken) << c.why;
    // In the mixed case the local file is the second URL, so the expected text comes from urls[1].
    // A refused drop leaves the text set earlier.
    QString expected = c.taken ? (c.urls.size() == 1 ? c.urls[0] : c.urls[1]).toLocalFile() : QStringLiteral("before");
    EXPECT_EQ(edit.text(), expected) << c.why;
  }
}

TEST(FileNameEdit, TypingDoesNothingAndAClickAsksForTheDialog) {
  orv::TFileNameEdit edit;
  int clicks = 0;
  edit.SetOnClick([&] { ++clicks; });
  QTest::keyClicks(&edit, "typed");
  // The keys reach the widget, yet its empty text stays empty, since typing is refused.
  EXPECT_EQ(edit.text(), QString());
  QTest::mouseClick(&edit, Qt::LeftButton);
  QTest::mouseClick(&edit, Qt::RightButton);
  EXPECT_EQ(clicks, 1);
  edit.setEnabled(false);
  QTest::mouseClick(&edit, Qt::LeftButton);
  EXPECT_EQ(clicks, 1) << "a locked window's edit opens nothing";
}

}  // namespace
}  // namespace orvtest
