/*
 * Runs the update check against a local HTTP server that serves scripted replies in request order:
 * video first, then version. A recording listener counts tutorial calls and keeps each upgrade
 * prompt, so each case compares what the check asked of the user with what it should. The pure
 * helpers ReadVersionNumber, FormatVersionNumber and UpgradeText are tested by tables first.
 * CheckAgainst then runs one Execute per case and collects the requests the server saw, and the
 * timing tests bound how long Execute takes for refused, slow and terminated checks.
 */
#include "CheckForNewVersionProcess.h"

#include <gtest/gtest.h>

#include <thread>

#include "LocalHttpServer.h"

namespace orv {
namespace {

using orvtest::THttpReply;
using orvtest::TLocalHttpServer;
using namespace std::chrono_literals;

// Shows nothing: each ShowVideoTutorial call increments videoShown and each prompt is appended in
// call order, so a test can tell zero, one or repeated calls apart.
class TRecordingListener : public TUpdateCheckListener {
 public:
  void ShowVideoTutorial() override { ++videoShown; }
  void AskForUpgrade(const std::string& prompt) override { prompts.push_back(prompt); }

  int videoShown = 0;
  std::vector<std::string> prompts;
};

constexpr char kUpgrade16[] =
    "A newer Free Orvandel is available!\r\nVersion number: 1.60\r\n\r\nWould you like to upgrade now?";

// Only a single finite decimal with a point is read, optionally signed and surrounded by blanks; a
// comma, dotted parts or a value past float range such as 1e40 give no value.
TEST(CheckForNewVersion, ReadsVersionsAsDecimalNumbers) {
  struct Case {
    const char* text;
    std::optional<float> expected;
    const char* why;
  };
  const Case cases[] = {
      {"1.5", 1.5f, "plain"},
      {" 1.6\r\n", 1.6f, "blanks and a line end around it"},
      {"+2", 2.0f, "leading plus"},
      {"-1", -1.0f, "negative"},
      {"1,6", std::nullopt, "comma is no separator"},
      {"abc", std::nullopt, "letters"},
      {"", std::nullopt, "empty"},
      {"1.6.1", std::nullopt, "dotted version"},
      {"inf", std::nullopt, "not finite"},
      {"1e40", std::nullopt, "too large for single precision"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadVersionNumber(c.text), c.expected) << c.why;
}

// The output has exactly two decimals and no zero before the point, so 0.5 gives .50. 12.345f is
// stored just above the half and gives 12.35, while 1.125f is exact and rounds away from zero to
// 1.13.
TEST(CheckForNewVersion, FormatsWithTwoDecimals) {
  struct Case {
    float value;
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {1.6f, "1.60", "pads to two decimals"},
      {1.1f, "1.10", "1.10 reads as 1.1"},
      {12.345f, "12.35", "single 12.345 lies just above the half"},
      {1.125f, "1.13", "an exact half rounds away from zero"},
      {100.0f, "100.00", "whole number"},
      {0.5f, ".50", "no integer digit below one"},
      {0.0f, ".00", "zero"},
      {-0.5f, "-.50", "negative"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatVersionNumber(c.value), c.expected) << c.why;
}

// Versions compare as numbers: 2.30 equals 2.3, so nothing is offered, and 1.10 reads as 1.1,
// which is below 1.5. An unreadable side, installed or answered, means no offer.
TEST(CheckForNewVersion, OffersOnlyANewerVersion) {
  struct Case {
    const char* installed;
    const char* answer;
    bool offered;
    const char* why;
  };
  const Case cases[] = {
      {"1.5", "1.6", true, "newer"},
      {"2.3", "2.3", false, "equal"},
      {"2.3", "2.30", false, "equal as numbers"},
      {"1.5", "1.10", false, "1.10 is 1.1, older"},
      {"1.5", "letters", false, "no number"},
      {"", "1.6", false, "installed version unreadable"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpgradeText(kFreeEditionProfile, c.installed, c.answer).has_value(), c.offered) << c.why;
  }
  // Pins the full prompt for 1.6, including its CRLF line ends and the two-decimal version.
  EXPECT_EQ(UpgradeText(kFreeEditionProfile, "1.5", "1.6"), kUpgrade16);
}

struct TCheckRun {
  TRecordingListener listener;
  std::vector<orvtest::TRecordedRequest> requests;
};

// One check of the given edition against a server with the two answers.
TCheckRun CheckAgainst(const THttpReply& video, const THttpReply& version, const TEditionProfile& edition,
                       const std::string& installed) {
  // Replies are listed in the order the check asks for them: video, then version.
  TLocalHttpServer server({video, version});
  TCheckRun run;
  TCheckForNewVersionProcess(edition, server.HostAndPort(), installed, run.listener).Execute();
  run.requests = server.Requests();
  return run;
}

struct TServiceCase {
  THttpReply video;
  THttpReply version;
  int videoShown;
  std::vector<std::string> prompts;
  const char* why;
};

// Only the literal body false, case as written, means no video; any other 200 body, even an empty
// one, shows the tutorial. A 500 status gives no outcome, even with a newer version number in its
// body.
TEST(CheckForNewVersion, AnswersGiveTheirOutcome) {
  const TServiceCase cases[] = {
      {{200, "false"}, {200, "false"}, 0, {}, "nothing new"},
      {{200, "dQw4w9WgXcQ"}, {200, "false"}, 1, {}, "a video"},
      {{200, ""}, {200, "false"}, 1, {}, "an empty video answer counts as a video"},
      {{200, "False"}, {200, "false"}, 1, {}, "only false as written means nothing"},
      {{200, "false"}, {200, "1.6"}, 0, {kUpgrade16}, "newer version"},
      {{200, "false"}, {200, "1.4"}, 0, {}, "older version"},
      {{200, "false"}, {200, "1.10"}, 0, {}, "1.10 counts as older"},
      {{200, "false"}, {200, "letters"}, 0, {}, "no number"},
      {{500, "x"}, {500, "9.9"}, 0, {}, "server errors are silent"},
  };
  for (const auto& c : cases) {
    TCheckRun run = CheckAgainst(c.video, c.version, kFreeEditionProfile, "1.5");
    EXPECT_EQ(run.listener.videoShown, c.videoShown) << c.why;
    EXPECT_EQ(run.listener.prompts, c.prompts) << c.why;
  }
}

TEST(CheckForNewVersion, RequestsArePostsOfTheProductId) {
  auto requests = CheckAgainst({200, "false"}, {200, "false"}, kFreeEditionProfile, "1.5").requests;
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/requests/getytvideoid.php");
  EXPECT_EQ(requests[1].path, "/requests/checkversionid.php");
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "product_id=8");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
  }
}

// The pro edition sends product id 9, and its prompt ends with a CRLF that the free one lacks.
TEST(CheckForNewVersion, ProEditionSendsItsIdAndEndsItsPromptWithALineEnd) {
  TCheckRun run = CheckAgainst({200, "false"}, {200, "2.4"}, kProEditionProfile, "2.3");
  ASSERT_EQ(run.requests.size(), 2u);
  EXPECT_EQ(run.requests[1].body, "product_id=9");
  EXPECT_EQ(run.listener.prompts, (std::vector<std::string>{"Newer Quenzor Orvandel Pro available!\r\n"
                                                            "Version number: 2.40\r\n\r\n"
                                                            "Would you like to upgrade now?\r\n"}));
}

// Runs the check and returns how long it took.
std::chrono::steady_clock::duration TimedCheck(TCheckForNewVersionProcess& check) {
  auto start = std::chrono::steady_clock::now();
  check.Execute();
  return std::chrono::steady_clock::now() - start;
}

TEST(CheckForNewVersion, RefusedConnectionIsSilentAndQuick) {
  TRecordingListener listener;
  TCheckForNewVersionProcess check(kFreeEditionProfile, orvtest::RefusedHostAndPort(), "1.5", listener);
  EXPECT_LT(TimedCheck(check), 5s);
  EXPECT_EQ(listener.videoShown, 0);
  EXPECT_TRUE(listener.prompts.empty());
}

// Both replies are held back 5 s, longer than either bound passed in braces, so the check abandons
// them, ends under 4 s and calls nothing.
TEST(CheckForNewVersion, SlowAnswerTimesOut) {
  TLocalHttpServer server({{200, "x", 5s}, {200, "9.9", 5s}});
  TRecordingListener listener;
  TCheckForNewVersionProcess check(kFreeEditionProfile, server.HostAndPort(), "1.5", listener, {1s, 300ms});
  EXPECT_LT(TimedCheck(check), 4s);
  EXPECT_EQ(listener.videoShown, 0);
  EXPECT_TRUE(listener.prompts.empty());
}

// Terminate is called from another thread 200 ms in, while the video reply is held 8 s. Execute
// must return within 5 s, call no listener method and never send the version request.
TEST(CheckForNewVersion, TerminateEndsTheCheckWithoutCallingTheWindow) {
  TLocalHttpServer server({{200, "x", 8s}, {200, "9.9"}});
  TRecordingListener listener;
  TCheckForNewVersionProcess check(kFreeEditionProfile, server.HostAndPort(), "1.5", listener, {10s, 10s});
  std::thread closer([&] {
    std::this_thread::sleep_for(200ms);
    check.Terminate();
  });
  EXPECT_LT(TimedCheck(check), 5s);
  closer.join();
  EXPECT_EQ(listener.videoShown, 0);
  EXPECT_TRUE(listener.prompts.empty());
  for (const auto& request : server.Requests()) {
    EXPECT_NE(request.path, "/requests/checkversionid.php") << "no version request after the end";
  }
}

}  // namespace
}  // namespace orv
