/*
 * Checks how TFreeEditionLinks turns menu actions into opened addresses. A scripted TUserDialogs
 * answers message boxes from a queue and records them, and a shell recorder collects what is
 * opened. Direct links must open without a box; feedback, donate, upgrade and the about box open
 * only on the matching answer. The mail host follows the website.
 */
#include "FreeEditionLinks.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <deque>
#include <functional>
#include <vector>

#include "DesktopShell.h"
#include "ProgramText.h"
#include "UserDialogs.h"
#include "WindowFixture.h"

namespace orv {
namespace {

// Every expected address is this value with a query added, or is built from its host.
constexpr char kWebsite[] = "http://www.orvandel.example/free/";
// Per WebHostAndFeedbackFollowTheWebsite, the second host is used whenever the website is not on
// the first.
const TMakerHosts kHosts{"www.orvandel.example", "www.velmora-soft.example"};

struct TShownBox {
  QWidget* owner;
  TBoxKind kind;
  std::string text;
  TBoxButtons buttons;
};

// Answers the boxes with a script and records what was asked.
class TScriptedDialogs : public TUserDialogs {
 public:
  // Pops the front of the script; an empty script answers Cancel, so an unscripted box opens
  // nothing.
  TBoxAnswer ShowMessage(QWidget* owner, TBoxKind kind, const std::string& text, TBoxButtons buttons) override {
    boxes.push_back({owner, kind, text, buttons});
    TBoxAnswer answer = answers.empty() ? TBoxAnswer::Cancel : answers.front();
    if (!answers.empty()) answers.pop_front();
    return answer;
  }
  // These dialogs return no value and record nothing.
  void CloseMessage(QWidget*, const std::string&) override {}
  std::optional<std::string> AskPassword(QWidget*, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseOpenFile(QWidget*, const std::string&, const std::string&,
                                            const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseSaveFile(QWidget*, const std::string&, const std::string&,
                                            const std::string&) override {
    return std::nullopt;
  }
  // The returned word is what the links compare with before opening the website.
  std::string ShowAbout(QWidget* owner, const TAboutTexts& texts) override {
    aboutOwner = owner;
    aboutTexts.push_back(texts);
    return aboutWord;
  }

  std::deque<TBoxAnswer> answers;
  std::vector<TShownBox> boxes;
  std::string aboutWord;
  QWidget* aboutOwner = nullptr;
  std::vector<TAboutTexts> aboutTexts;
};

// Members are built in declaration order: owner needs window, and links takes dialogs and shell,
// so those must stay above it.
class FreeEditionLinksTest : public testing::Test {
 protected:
  // Runs after links exists; tests may replace this website later.
  FreeEditionLinksTest() { links.SetWebsite(kWebsite); }

  QWidget window;
  QWidget* const owner = &window;
  TScriptedDialogs dialogs;
  orvtest::TShellRecorder shell;
  TFreeEditionLinks links{dialogs, shell, kHosts};
};

// Boxes and started programs are checked once after all the cases, so a box shown in any case
// fails the test.
TEST_F(FreeEditionLinksTest, DirectLinksOpenTheirTargetsWithoutAsking) {
  struct Case {
    const char* trigger;
    std::function<void(TFreeEditionLinks&)> action;
    const char* target;
  };
  const Case cases[] = {
      {"website", [](TFreeEditionLinks& l) { l.OpenWebsite(); }, kWebsite},
      {"video tutorial", [](TFreeEditionLinks& l) { l.OpenVideoTutorial(); },
       "http://www.orvandel.example/free/?playvideo"},
      {"Facebook", [](TFreeEditionLinks& l) { l.OpenSocial(TSocialSite::Facebook); },
       "http://www.orvandel.example/free/?social=fb"},
      {"Tweet", [](TFreeEditionLinks& l) { l.OpenSocial(TSocialSite::Twitter); },
       "http://www.orvandel.example/free/?social=tw"},
      {"Google+", [](TFreeEditionLinks& l) { l.OpenSocial(TSocialSite::GooglePlus); },
       "http://www.orvandel.example/free/?social=gp"},
      {"pro page", [](TFreeEditionLinks& l) { l.OpenProPage(); }, "http://www.orvandel.example/orvandel.html"},
  };
  for (const auto& c : cases) {
    shell.opened.clear();
    c.action(links);
    EXPECT_EQ(shell.opened, std::vector<std::string>{c.target}) << c.trigger;
  }
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(shell.started.empty());
}

TEST_F(FreeEditionLinksTest, FeedbackAndDonateOpenOnlyAfterOk) {
  struct Case {
    const char* trigger;
    std::function<void(TFreeEditionLinks&, QWidget*)> action;
    std::string prompt;
    const char* target;
  };
  const Case cases[] = {
      {"feedback", [](TFreeEditionLinks& l, QWidget* o) { l.SendFeedback(o); }, FeedbackPrompt(false),
       "mailto:feedback@www.orvandel.example"},
      {"donate", [](TFreeEditionLinks& l, QWidget* o) { l.Donate(o); }, DonatePrompt(),
       "http://www.orvandel.example/orvandel-free-donate.html"},
  };
  for (const auto& c : cases) {
    for (TBoxAnswer answer : {TBoxAnswer::Ok, TBoxAnswer::Cancel}) {
      shell.opened.clear();
      dialogs.boxes.clear();
      // Scripts one answer per action; a second box would get Cancel and would make the size
      // differ from 1.
      dialogs.answers = {answer};
      c.action(links, owner);
      ASSERT_EQ(dialogs.boxes.size(), 1u) << c.trigger;
      EXPECT_EQ(dialogs.boxes[0].owner, owner) << c.trigger;
      EXPECT_EQ(dialogs.boxes[0].kind, TBoxKind::Information) << c.trigger;
      EXPECT_EQ(dialogs.boxes[0].buttons, TBoxButtons::OkCancel) << c.trigger;
      EXPECT_EQ(dialogs.boxes[0].text, c.prompt) << c.trigger;
      auto expected = answer == TBoxAnswer::Ok ? std::vector<std::string>{c.target} : std::vector<std::string>{};
      EXPECT_EQ(shell.opened, expected) << c.trigger;
    }
  }
}

// No answer is scripted, so nothing opens; only the text is checked, which must contain U+20AC.
TEST_F(FreeEditionLinksTest, DonateTextShowsTheEuroSign) {
  links.Donate(owner);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(FromShownText(dialogs.boxes[0].text).contains(QString::fromUtf8("$15.00 or \u20ac15.00 on PayPal")))
      << dialogs.boxes[0].text;
}

// The cases share one links object, and each SetWebsite replaces the previous one. A site on the
// first maker host keeps that host; a mirror or an empty website falls back to the second. The
// feedback mailto follows WebHost.
TEST_F(FreeEditionLinksTest, WebHostAndFeedbackFollowTheWebsite) {
  struct Case {
    const char* website;
    const char* host;
  };
  const Case cases[] = {
      {"http://www.orvandel.example/free/", "www.orvandel.example"},
      {"http://mirror.example/orvandel/", "www.velmora-soft.example"},
      {"", "www.velmora-soft.example"},
  };
  for (const auto& c : cases) {
    links.SetWebsite(c.website);
    EXPECT_EQ(links.WebHost(), c.host) << c.website;
    shell.opened.clear();
    dialogs.answers = {TBoxAnswer::Ok};
    links.SendFeedback(owner);
    EXPECT_EQ(shell.opened, std::vector<std::string>{std::string("mailto:feedback@") + c.host}) << c.website;
  }
}

// The prompt reaches the Confirmation box unchanged, CR-LF included, and Yes opens kWebsite
// itself.
TEST_F(FreeEditionLinksTest, UpgradeQuestionOpensTheWebsiteOnYes) {
  const std::string prompt =
      "A newer Free Orvandel is available!\r\nVersion number: 1.60\r\n\r\nWould you like to upgrade now?";
  for (TBoxAnswer answer : {TBoxAnswer::Yes, TBoxAnswer::No}) {
    shell.opened.clear();
    dialogs.boxes.clear();
    dialogs.answers = {answer};
    links.AskForUpgrade(owner, prompt);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, TBoxKind::Confirmation);
    EXPECT_EQ(dialogs.boxes[0].buttons, TBoxButtons::YesNo);
    EXPECT_EQ(dialogs.boxes[0].text, prompt);
    auto expected = answer == TBoxAnswer::Yes ? std::vector<std::string>{kWebsite} : std::vector<std::string>{};
    EXPECT_EQ(shell.opened, expected);
  }
}

// Only the exact "gotoweb" opens the website; the empty and upper-case forms do not, so the match
// is case-sensitive.
TEST_F(FreeEditionLinksTest, AboutBoxShowsTheFreeEditionAndOpensTheWebsiteOnClickThrough) {
  struct Case {
    const char* word;
    bool opens;
  };
  for (const Case& c : {Case{"gotoweb", true}, Case{"", false}, Case{"GOTOWEB", false}}) {
    shell.opened.clear();
    dialogs.aboutTexts.clear();
    dialogs.aboutWord = c.word;
    links.ShowAbout(owner, "1.5");
    ASSERT_EQ(dialogs.aboutTexts.size(), 1u);
    EXPECT_EQ(dialogs.aboutOwner, owner);
    EXPECT_EQ(dialogs.aboutTexts[0].productName, "Free Orvandel");
    EXPECT_EQ(dialogs.aboutTexts[0].version, "1.5");
    EXPECT_EQ(dialogs.aboutTexts[0].linkText, kWebsite);
    EXPECT_FALSE(dialogs.aboutTexts[0].description.empty());
    auto expected = c.opens ? std::vector<std::string>{kWebsite} : std::vector<std::string>{};
    EXPECT_EQ(shell.opened, expected) << '"' << c.word << '"';
  }
}

}  // namespace
}  // namespace orv
