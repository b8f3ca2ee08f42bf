#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvtest {

struct THttpReply {
  int status = 200;
  std::string body;
  std::chrono::milliseconds delay{0};  // wait before answering
};

struct TRecordedRequest {
  std::string method;
  std::string path;
  std::string headers;  // raw header lines
  std::string body;
  // The value of a header (name matched ignoring case), or empty.
  std::string Header(const std::string& name) const;
};

// A one-shot HTTP server on 127.0.0.1 and a free port: answers one request per
// connection with the given replies in order, then stops. Every wait is
// bounded, and destruction ends it at once.
class TLocalHttpServer {
 public:
  explicit TLocalHttpServer(std::vector<THttpReply> replies);
  ~TLocalHttpServer();
  TLocalHttpServer(const TLocalHttpServer&) = delete;
  TLocalHttpServer& operator=(const TLocalHttpServer&) = delete;

  std::string HostAndPort() const;
  // The requests received so far.
  std::vector<TRecordedRequest> Requests() const;

 private:
  void Serve(std::vector<THttpReply> replies);
  bool WaitReadable(int fd, std::chrono::milliseconds timeout) const;
  bool StopRequested(std::chrono::milliseconds delay) const;
  void ServeOne(int connection, const THttpReply& reply);

  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<TRecordedRequest> requests_;
  std::thread thread_;
};

// "127.0.0.1:port" of a port where nothing listens.
std::string RefusedHostAndPort();

}  // namespace orvtest
