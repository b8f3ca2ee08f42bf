#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Limits.h"

namespace orv {

struct TServiceTimeouts {
  std::chrono::milliseconds connect{limits::kServiceConnectTimeoutMs};
  std::chrono::milliseconds total{limits::kServiceRequestTimeoutMs};
};

using TFormFields = std::vector<std::pair<std::string, std::string>>;

// HTTP client for the maker's web service: posts a URL-encoded form and
// returns the answer body. Each call has a connection of its own, so calls
// may run on any thread.
class TWebServiceClient {
 public:
  // abortFlag, owned by the caller, may be set from any thread to end a
  // request under way within about a second (a closing window does this).
  TWebServiceClient(std::string userAgent, const std::atomic<bool>& abortFlag, TServiceTimeouts timeouts = {});

  // The answer body of a 2xx answer; nothing on a failed connection, an HTTP
  // error or redirect status, a timeout, an abort, or an answer longer than
  // limits::kMaxServiceAnswer. Never throws.
  std::optional<std::string> PostForm(const std::string& url, const TFormFields& fields) const;

 private:
  std::string userAgent_;
  const std::atomic<bool>& abortFlag_;
  TServiceTimeouts timeouts_;
};

}  // namespace orv
