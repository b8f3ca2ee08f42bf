/*
 * Posts a URL-encoded form through libcurl's easy interface: each call makes its own handle,
 * collects the body into a capped string and polls the caller's abort flag during the transfer.
 * The client keeps a reference to that flag, so the flag must outlive it.
 */
#include "WebServiceClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace orv {

namespace {

struct TCurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct TCurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using TCurlEasy = std::unique_ptr<CURL, TCurlEasyDeleter>;
using TCurlText = std::unique_ptr<char, TCurlTextDeleter>;

// curl's global set-up is not safe to race with a first request elsewhere.
TCurlEasy NewEasyHandle() {
  static std::once_flag once;
  // Runs once per process before the first handle is made; call_once makes concurrent first
  // requests wait until it is done.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return TCurlEasy(curl_easy_init());
}

std::string Escape(CURL* handle, const std::string& text) {
  TCurlText escaped(curl_easy_escape(handle, text.c_str(), static_cast<int>(text.size())));
  return escaped ? std::string(escaped.get()) : std::string();
}

std::string EncodeForm(CURL* handle, const TFormFields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    // Both name and value are escaped, so an '&' or '=' inside a field cannot split the body;
    // fields go in their given order.
    body += Escape(handle, name) + '=' + Escape(handle, value);
  }
  return body;
}

size_t CollectAnswer(char* data, size_t size, size_t count, void* answer) {
  auto* text = static_cast<std::string*>(answer);
  size_t bytes = size * count;
  // Returning fewer bytes than offered fails the transfer, so PostForm returns nothing rather than
  // a truncated body.
  if (text->size() + bytes > limits::kMaxServiceAnswer) return 0;  // curl ends the transfer
  text->append(data, bytes);
  return bytes;
}

int CheckAbort(void* abortFlag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(abortFlag)->load() ? 1 : 0;
}

}  // namespace

TWebServiceClient::TWebServiceClient(std::string userAgent, const std::atomic<bool>& abortFlag,
                                     TServiceTimeouts timeouts)
    : userAgent_(std::move(userAgent)), abortFlag_(abortFlag), timeouts_(timeouts) {}

std::optional<std::string> TWebServiceClient::PostForm(const std::string& url, const TFormFields& fields) const {
  TCurlEasy handle = NewEasyHandle();
  // An abort set before the call stops it before any connection is made.
  if (!handle || abortFlag_) return std::nullopt;
  CURL* h = handle.get();
  std::string body = EncodeForm(h, fields);
  std::string answer;
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent_.c_str());
  // Sent as application/x-www-form-urlencoded, curl's type for POST data.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
  // curl does not copy POSTFIELDS, so body must stay alive until perform returns; the explicit
  // size spares a strlen.
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, CollectAnswer);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts_.total.count()));
  // Progress callbacks run only with this off; without it the abort flag would go unseen.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, CheckAbort);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &abortFlag_);
  // Worker threads: no signals for timeouts.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  if (curl_easy_perform(h) != CURLE_OK) return std::nullopt;
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return std::nullopt;
  return answer;
}

}  // namespace orv
