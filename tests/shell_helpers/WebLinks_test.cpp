/*
 * Tests the links and texts built for the shell. TMakerHosts reads two host names from environment
 * settings with defaults, picks one by the product website and forms page addresses. Free
 * functions build query-string links off the website, and CRLF-lined prompt texts. TScopedEnv sets
 * or clears a variable for as long as it lives.
 */
#include "WebLinks.h"

#include <gtest/gtest.h>

#include "ScopedEnv.h"

namespace orv {
namespace {

constexpr char kWebsite[] = "http://www.orvandel.example/";

TEST(WebLinks, HostsAreSettingsWithDefaultsUnderExample) {
  {
    // Both variables are cleared inside an inner block, so the defaults are read and the settings
    // come back before the next variable is set.
    orvtest::TScopedEnv main("ORVANDEL_MAIN_HOST", std::nullopt);
    orvtest::TScopedEnv second("ORVANDEL_SECOND_HOST", std::nullopt);
    TMakerHosts hosts = TMakerHosts::FromSettings();
    EXPECT_TRUE(hosts.main.ends_with(".example"));
    EXPECT_TRUE(hosts.second.ends_with(".example"));
    EXPECT_NE(hosts.main, hosts.second);
  }
  orvtest::TScopedEnv main("ORVANDEL_MAIN_HOST", "127.0.0.1:8080");
  EXPECT_EQ(TMakerHosts::FromSettings().main, "127.0.0.1:8080");
}

TEST(WebLinks, WebHostFollowsTheWebsite) {
  TMakerHosts hosts{"www.orvandel.example", "www.velmora-soft.example"};
  EXPECT_EQ(hosts.WebHostFor(kWebsite), "www.orvandel.example");
  // kWebsite's host equals hosts.main and gets it; the mirror's host does not, so it gets
  // hosts.second.
  EXPECT_EQ(hosts.WebHostFor("http://mirror.example/orvandel"), "www.velmora-soft.example");
  EXPECT_EQ(FeedbackAddress(hosts.WebHostFor("http://mirror.example/")), "mailto:feedback@www.velmora-soft.example");
}

TEST(WebLinks, LinkTargets) {
  TMakerHosts hosts{"www.orvandel.example", "www.velmora-soft.example"};
  struct Case {
    std::string actual;
    const char* expected;
  };
  const Case cases[] = {
      {VideoTutorialLink(kWebsite), "http://www.orvandel.example/?playvideo"},
      {SocialLink(kWebsite, TSocialSite::Facebook), "http://www.orvandel.example/?social=fb"},
      {SocialLink(kWebsite, TSocialSite::Twitter), "http://www.orvandel.example/?social=tw"},
      {SocialLink(kWebsite, TSocialSite::GooglePlus), "http://www.orvandel.example/?social=gp"},
      {hosts.DonatePage(), "http://www.orvandel.example/orvandel-free-donate.html"},
      {hosts.ProPage(), "http://www.orvandel.example/orvandel.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(WebLinks, PromptTexts) {
  // With true the prompt gains one trailing CRLF and is otherwise the same.
  EXPECT_EQ(FeedbackPrompt(true), FeedbackPrompt(false) + "\r\n");
  EXPECT_TRUE(FeedbackPrompt(false).starts_with("Feedback\r\n\r\n"));
  std::string donate = DonatePrompt();
  const std::string euroLine = "$15.00 or \xE2\x82\xAC" "15.00 on PayPal\r\n";  // the euro sign in UTF-8
  EXPECT_NE(donate.find(euroLine), std::string::npos);
  EXPECT_NE(donate.find("If you like Free Orvandel you may like to"), std::string::npos);
  EXPECT_TRUE(donate.ends_with("\r\n\r\n  Please click on OK button to donate."));
}

}  // namespace
}  // namespace orv
