/*
 * Tests run TUpdateCheckThread against a TLocalHttpServer that answers requests in order, one
 * reply each. The callbacks from MakeThread record in seen what reached the window, and they flag
 * any call made off the UI thread. Tests pump events so that calls queued to the window get
 * delivered. The replies set the expected flow: a first answer of anything but "false" with status
 * 200 brings the video, and a second answer newer than the installed version brings the upgrade
 * prompt. Other cases cover failures, a worker that waits for the window, destruction at several
 * points and a callback that throws.
 */
#include "UpdateCheckThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "LocalHttpServer.h"
#include "QtTestApp.h"

namespace orv {
namespace {

using orvtest::THttpReply;
using orvtest::TLocalHttpServer;
using namespace std::chrono_literals;

// The prompt expected when the server answers 1.6 to an installed 1.5; the whole text is compared,
// line breaks included.
constexpr char kUpgrade16[] =
    "A newer Free Orvandel is available!\r\nVersion number: 1.60\r\n\r\nWould you like to upgrade now?";

// What reached the window, and on which thread.
struct TSeen {
  int videoShown = 0;
  std::vector<std::string> prompts;
  // This flag is set by any callback that runs off the UI thread and is never cleared, so a single
  // such call fails the test.
  bool offUiThread = false;

  // The total number of window calls; zero means nothing reached the window.
  int Calls() const { return videoShown + static_cast<int>(prompts.size()); }
};

class UpdateCheckThreadTest : public testing::Test {
 protected:
  std::unique_ptr<TUpdateCheckThread> MakeThread(const std::string& host, const std::string& installed = "1.5") {
    TUpdateCheckThread::TCallbacks callbacks{[this] { ShowVideo(); },
                                             [this](const std::string& prompt) { Ask(prompt); }};
    return std::make_unique<TUpdateCheckThread>(&window, kFreeEditionProfile, host, installed, callbacks,
                                                TServiceTimeouts{2000ms, 10000ms});
  }

  void ShowVideo() {
    Note();
    ++seen.videoShown;
  }
  void Ask(const std::string& prompt) {
    Note();
    seen.prompts.push_back(prompt);
  }
  void Note() {
    // Compares the calling thread with the thread that owns the application object.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) seen.offUiThread = true;
  }

  // Waits, without serving the event loop, until the server saw count requests.
  static bool WaitForRequests(const TLocalHttpServer& server, size_t count) {
    // Polls for at most 2000 × 10 ms = 20 s. It does not pump events, so calls queued to the
    // window stay undelivered meanwhile.
    for (int i = 0; i < 2000 && server.Requests().size() < count; ++i) std::this_thread::sleep_for(10ms);
    return server.Requests().size() >= count;
  }

  QObject window;
  TSeen seen;
};

TEST_F(UpdateCheckThreadTest, VideoAnswerShowsTheTutorialOnTheUiThread) {
  // "abc123" is not "false", so the video is shown; the second "false" brings no prompt.
  TLocalHttpServer server({{200, "abc123"}, {200, "false"}});
  auto thread = MakeThread(server.HostAndPort());
  thread->Start();
  EXPECT_TRUE(orvtest::PumpEventsUntil([&] { return seen.videoShown > 0; }));
  // Waiting for both requests lets the worker finish the whole check before it is destroyed.
  EXPECT_TRUE(orvtest::PumpEventsUntil([&] { return server.Requests().size() == 2; }));
  thread.reset();
  EXPECT_EQ(seen.videoShown, 1);
  EXPECT_TRUE(seen.prompts.empty());
  EXPECT_FALSE(seen.offUiThread);
}

TEST_F(UpdateCheckThreadTest, NewerVersionAsksForUpgradeOnTheUiThread) {
  TLocalHttpServer server({{200, "false"}, {200, "1.6"}});
  auto thread = MakeThread(server.HostAndPort(), "1.5");
  thread->Start();
  EXPECT_TRUE(orvtest::PumpEventsUntil([&] { return !seen.prompts.empty(); }));
  thread.reset();
  EXPECT_EQ(seen.prompts, std::vector<std::string>{kUpgrade16});
  EXPECT_EQ(seen.videoShown, 0);
  EXPECT_FALSE(seen.offUiThread);
}

TEST_F(UpdateCheckThreadTest, NothingReachesTheWindowWithoutAnAnswer) {
  struct Case {
    const char* why;
    std::vector<THttpReply> replies;
  };
  const Case cases[] = {
      {"false to both", {{200, "false"}, {200, "false"}}},
      {"same version", {{200, "false"}, {200, "1.5"}}},
      {"HTTP errors", {{500, "yes"}, {404, "9.9"}}},
  };
  for (const auto& c : cases) {
    TLocalHttpServer server(c.replies);
    auto thread = MakeThread(server.HostAndPort());
    thread->Start();
    EXPECT_TRUE(orvtest::PumpEventsUntil([&] { return server.Requests().size() == 2; })) << c.why;
    // Gives any late queued call time to arrive before Calls is checked.
    orvtest::PumpEventsFor(200ms);
    thread.reset();
    orvtest::PumpEventsFor(50ms);
    EXPECT_EQ(seen.Calls(), 0) << c.why;
  }
}

TEST_F(UpdateCheckThreadTest, ServerThatIsGoneShowsNothing) {
  auto thread = MakeThread(orvtest::RefusedHostAndPort());
  thread->Start();
  orvtest::PumpEventsFor(500ms);
  thread.reset();
  orvtest::PumpEventsFor(50ms);
  EXPECT_EQ(seen.Calls(), 0);
}

TEST_F(UpdateCheckThreadTest, WorkerWaitsForTheWindowBeforeTheNextRequest) {
  TLocalHttpServer server({{200, "yes"}, {200, "1.6"}});
  auto thread = MakeThread(server.HostAndPort());
  thread->Start();
  // The video call is queued after the first reply but cannot be delivered, because no events are
  // pumped here.
  ASSERT_TRUE(WaitForRequests(server, 1));
  // The sleep gives the worker time to send a second request if it did not wait for the window.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(server.Requests().size(), 1u) << "asked again before the window answered";
  EXPECT_TRUE(orvtest::PumpEventsUntil([&] { return !seen.prompts.empty(); }));
  EXPECT_EQ(seen.videoShown, 1);
  // The second request is sent only after the video call has been delivered.
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(UpdateCheckThreadTest, DestroyingWhileTheCheckWaitsReturnsPromptlyAndCallsNothing) {
  struct Case {
    const char* why;
    std::vector<THttpReply> replies;
  };
  // In the second case the video call is queued and the worker waits for
  // it while the event loop is not served, as in a window that is closing.
  const Case cases[] = {
      {"request hanging", {{200, "yes", 30s}}},
      {"call queued, not yet delivered", {{200, "yes"}, {200, "1.6"}}},
  };
  for (const auto& c : cases) {
    TLocalHttpServer server(c.replies);
    auto thread = MakeThread(server.HostAndPort());
    thread->Start();
    ASSERT_TRUE(WaitForRequests(server, 1)) << c.why;
    std::this_thread::sleep_for(200ms);
    auto start = std::chrono::steady_clock::now();
    thread.reset();
    // The bound is far below the hanging reply's 30 s, so destruction must end the worker without
    // waiting out the reply.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << c.why;
    orvtest::PumpEventsFor(100ms);
    EXPECT_EQ(seen.Calls(), 0) << c.why;
    // In neither case may the worker go on to the second request.
    EXPECT_EQ(server.Requests().size(), 1u) << c.why;
  }
}

TEST_F(UpdateCheckThreadTest, AFailingCallbackEndsOnlyThatStep) {
  TLocalHttpServer server({{200, "yes"}, {200, "1.6"}});
  std::vector<std::string> prompts;
  // The video callback throws; the test passes only if the worker still sends the second request
  // and the prompt arrives.
  TUpdateCheckThread thread(
      &window, kFreeEditionProfile, server.HostAndPort(), "1.5",
      {[] { throw std::runtime_error("window gone"); }, [&](const std::string& prompt) { prompts.push_back(prompt); }});
  thread.Start();
  EXPECT_TRUE(orvtest::PumpEventsUntil([&] { return !prompts.empty(); }));
}

TEST_F(UpdateCheckThreadTest, DestroyingFromInsideACallbackDoesNotWaitForItself) {
  // The window may close while the upgrade question is still open.
  TLocalHttpServer server({{200, "false"}, {200, "1.6"}});
  std::unique_ptr<TUpdateCheckThread> thread;
  bool asked = false;
  auto closeWindow = [&](const std::string&) {
    asked = true;
    // This reset runs inside the callback on the UI thread, so the destructor must not wait for
    // that same callback to return.
    thread.reset();
  };
  thread = std::make_unique<TUpdateCheckThread>(&window, kFreeEditionProfile, server.HostAndPort(), "1.5",
                                                TUpdateCheckThread::TCallbacks{nullptr, closeWindow});
  thread->Start();
  // Checking thread == nullptr confirms that the reset returned.
  EXPECT_TRUE(orvtest::PumpEventsUntil([&] { return asked && thread == nullptr; }));
}

TEST_F(UpdateCheckThreadTest, DestroyingBeforeStartOrTwiceStartedIsHarmless) {
  TLocalHttpServer server({{200, "false"}, {200, "false"}});
  // A thread destroyed before Start must send nothing, since the count below allows only the
  // started thread's two requests.
  MakeThread(server.HostAndPort()).reset();
  auto thread = MakeThread(server.HostAndPort());
  thread->Start();
  // Calling Start a second time must not start a second check; the final count stays at 2.
  thread->Start();
  EXPECT_TRUE(orvtest::PumpEventsUntil([&] { return server.Requests().size() == 2; }));
  orvtest::PumpEventsFor(100ms);
  thread.reset();
  EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
}  // namespace orv
