/*
 * Drives TWebServiceClient against a local HTTP server that plays back given replies and records
 * the requests it gets. PostForm URL-encodes its pairs into a form body and sends the client's
 * user agent. It answers the body only for a 200 reply within kMaxServiceAnswer, else nullopt. The
 * shared atomic abort flag cuts short a request under way and stops any later one.
 */
#include "WebServiceClient.h"

#include <gtest/gtest.h>

#include "LocalHttpServer.h"

namespace orv {
namespace {

using orvtest::THttpReply;
using orvtest::TLocalHttpServer;

TEST(WebServiceClient, PostsAnEncodedFormWithTheUserAgent) {
  TLocalHttpServer server({{200, "answer"}});
  std::atomic<bool> abort{false};
  TWebServiceClient client("Agent/1.0", abort);
  auto answer = client.PostForm("http://" + server.HostAndPort() + "/x.php", {{"a b", "x&y=z"}, {"n", "1"}});
  EXPECT_EQ(answer, "answer");
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/x.php");
  // Spaces encode as %20, and & and = inside a value as %26 and %3D, so only the separators
  // between pairs stay literal.
  EXPECT_EQ(requests[0].body, "a%20b=x%26y%3Dz&n=1");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].Header("User-Agent"), "Agent/1.0");
}

TEST(WebServiceClient, OnlyASuccessfulShortAnswerCounts) {
  struct Case {
    THttpReply reply;
    std::optional<std::string> expected;
    const char* why;
  };
  // The answer bound is inclusive: kMaxServiceAnswer bytes come back whole, and one byte more
  // gives nullopt. Each case gets a fresh server holding its single reply.
  const Case cases[] = {
      {{200, ""}, "", "an empty answer is still an answer"},
      {{500, "false"}, std::nullopt, "server error"},
      {{404, "1.6"}, std::nullopt, "not found"},
      {{301, "moved"}, std::nullopt, "redirects are not followed"},
      {{200, std::string(limits::kMaxServiceAnswer, 'x')}, std::string(limits::kMaxServiceAnswer, 'x'), "at the bound"},
      {{200, std::string(limits::kMaxServiceAnswer + 1, 'x')}, std::nullopt, "over the bound"},
  };
  std::atomic<bool> abort{false};
  TWebServiceClient client("Agent/1.0", abort);
  for (const auto& c : cases) {
    TLocalHttpServer server({c.reply});
    EXPECT_EQ(client.PostForm("http://" + server.HostAndPort() + "/", {}), c.expected) << c.why;
  }
}

TEST(WebServiceClient, AbortFlagEndsAWaitingRequest) {
  TLocalHttpServer server({{200, "late", std::chrono::seconds(8)}});
  std::atomic<bool> abort{false};
  // Both timeouts are ten seconds and the reply is held eight, so only the flag, set after 200 ms,
  // can end the call within the five-second check.
  TWebServiceClient client("Agent/1.0", abort, {std::chrono::seconds(10), std::chrono::seconds(10)});
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    abort = true;
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.PostForm("http://" + server.HostAndPort() + "/", {}), std::nullopt);
  closer.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(client.PostForm("http://" + server.HostAndPort() + "/", {}), std::nullopt) << "a set flag sends nothing";
}

}  // namespace
}  // namespace orv
