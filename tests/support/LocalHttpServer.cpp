/*
 * Runs a small HTTP server on a loopback port for tests. The constructor binds and listens, then a
 * worker thread (Serve) accepts one connection per reply, in order. For each it reads one whole
 * request, records it under the mutex and sends the reply after its delay. Every wait polls both
 * its socket and the read end of a stop pipe, so the destructor can end the worker at once by
 * writing one byte and joining. Requests() copies the record under the same mutex, so a test can
 * read it while the worker runs.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace orvtest {

namespace {

// Bound on each wait for a connection or for request bytes; when it runs out, the connection or
// the remaining replies are given up.
constexpr std::chrono::milliseconds kWaitLimit{10'000};

// Binding port 0 lets the kernel pick a free port, which getsockname reads back into port.
int BindLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot bind a loopback port");
  }
  port = ntohs(address.sin_port);
  return fd;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

size_t ContentLength(const std::string& headers) {
  std::string lower = Lower(headers);
  // The lowered copy is searched so any case matches, but the digits are parsed from the original
  // at the same offset: 16 is the length of "\ncontent-length:", and stoul skips the blanks after
  // it. Without the header the body length is 0.
  size_t at = lower.find("\ncontent-length:");
  return at == std::string::npos ? 0 : std::stoul(headers.substr(at + 16));
}

std::string StatusLine(int status) {
  // Only 200 gets its reason phrase; 404, for example, goes out as "HTTP/1.1 404 Other".
  return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Other") + "\r\n";
}

}  // namespace

std::string TRecordedRequest::Header(const std::string& name) const {
  std::string lower = Lower(headers);
  size_t at = lower.find("\n" + Lower(name) + ":");
  if (at == std::string::npos) return {};
  // at points at the '\n', so at + name.size() + 2 lands just past the colon; the value runs to
  // the '\r' that ends its line.
  size_t start = headers.find_first_not_of(' ', at + name.size() + 2);
  return headers.substr(start, headers.find('\r', start) - start);
}

TLocalHttpServer::TLocalHttpServer(std::vector<THttpReply> replies) {
  listener_ = BindLoopback(port_);
  // The pipe must exist before the thread starts, since every wait polls its read end.
  if (listen(listener_, 8) != 0 || pipe2(stopPipe_, O_CLOEXEC) != 0) throw std::runtime_error("cannot listen");
  thread_ = std::thread([this, replies = std::move(replies)] { Serve(replies); });
}

TLocalHttpServer::~TLocalHttpServer() {
  (void)!write(stopPipe_[1], "x", 1);
  thread_.join();
  close(listener_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
}

std::string TLocalHttpServer::HostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<TRecordedRequest> TLocalHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// True when fd has data before the timeout and before a stop request.
bool TLocalHttpServer::WaitReadable(int fd, std::chrono::milliseconds timeout) const {
  pollfd waits[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
  int ready = poll(waits, 2, static_cast<int>(timeout.count()));
  // A stop request wins over ready data: when both are ready, this returns false, as it does on
  // timeout or a poll error.
  return ready > 0 && waits[1].revents == 0 && waits[0].revents != 0;
}

// Waits out the delay; true when a stop request came first.
bool TLocalHttpServer::StopRequested(std::chrono::milliseconds delay) const {
  pollfd stop{stopPipe_[0], POLLIN, 0};
  // A zero delay polls once without waiting.
  return poll(&stop, 1, static_cast<int>(delay.count())) > 0;
}

void TLocalHttpServer::Serve(std::vector<THttpReply> replies) {
  for (const auto& reply : replies) {
    // Each reply takes one connection; a timeout, a stop or a failed accept drops the remaining
    // replies.
    if (!WaitReadable(listener_, kWaitLimit)) return;
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    ServeOne(connection, reply);
    close(connection);
  }
}

void TLocalHttpServer::ServeOne(int connection, const THttpReply& reply) {
  std::string received;
  char buffer[4096];
  size_t headerEnd = std::string::npos;
  // Reads until the blank line is seen and headerEnd + 4 + Content-Length bytes are in; with
  // headerEnd 100 and Content-Length 10 that is 114 bytes.
  while (headerEnd == std::string::npos || received.size() < headerEnd + 4 + ContentLength(received)) {
    if (!WaitReadable(connection, kWaitLimit)) return;
    ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    // Peer closed or failed: nothing is recorded and no reply is sent.
    if (n <= 0) return;
    received.append(buffer, static_cast<size_t>(n));
    headerEnd = received.find("\r\n\r\n");
  }
  TRecordedRequest request;
  size_t firstSpace = received.find(' ');
  request.method = received.substr(0, firstSpace);
  request.path = received.substr(firstSpace + 1, received.find(' ', firstSpace + 1) - firstSpace - 1);
  // The request line and each header line keep their CRLF, which Header relies on to end a value.
  request.headers = received.substr(0, headerEnd + 2);
  // Everything after the blank line is taken, even bytes past Content-Length.
  request.body = received.substr(headerEnd + 4);
  {
    // Recorded before the delay, so a test sees the request even when the reply is held back or
    // never sent.
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  // A stop during the delay closes the connection without an answer.
  if (StopRequested(reply.delay)) return;
  std::string answer = StatusLine(reply.status) +
                       "Content-Type: text/html\r\nContent-Length: " + std::to_string(reply.body.size()) +
                       "\r\nConnection: close\r\n\r\n" + reply.body;
  (void)!send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
}

std::string RefusedHostAndPort() {
  int port = 0;
  int fd = BindLoopback(port);
  close(fd);  // bound but never listening, now free again: connections are refused
  return "127.0.0.1:" + std::to_string(port);
}

}  // namespace orvtest
