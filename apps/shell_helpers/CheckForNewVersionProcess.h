#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "WebServiceClient.h"

namespace orv {

// What differs between the editions in the start-up check.
struct TEditionProfile {
  std::string productId;         // the form field product_id
  std::string upgradeFirstLine;  // first line of the upgrade text
  std::string promptSuffix;      // appended to the upgrade text in the prompt
};

extern const TEditionProfile kFreeEditionProfile;
extern const TEditionProfile kProEditionProfile;

inline constexpr char kServiceUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

// What the check asks of the window. Both run on the checking thread; the
// window passes them on to its user-interface thread and waits.
class TUpdateCheckListener {
 public:
  virtual ~TUpdateCheckListener() = default;
  // Make the video tutorial entries visible.
  virtual void ShowVideoTutorial() = 0;
  // Ask with Yes and No; Yes opens the website.
  virtual void AskForUpgrade(const std::string& prompt) = 0;
};

// A version text as a decimal number with "." as separator, whatever the
// user's locale, rounded to single precision as the service's answers
// always were; nothing for text that is not a number.
std::optional<float> ReadVersionNumber(std::string_view text);

// The number with integer digits without leading zeros and exactly two
// decimals ("###.00"): 1.6 gives "1.60", 0.5 gives ".50".
std::string FormatVersionNumber(float value);

// The upgrade text when the service's answer is a newer version than the
// installed one; nothing when it is not newer or either is no number.
// Versions compare as decimal numbers: 1.10 is older than 1.5.
std::optional<std::string> UpgradeText(const TEditionProfile& edition, const std::string& installedVersion,
                                       const std::string& answer);

// The start-up check against the maker's web service: a video request, then a
// version request. Every failure is silent: Execute throws only what the
// listener throws. Execute runs once, on a worker thread; Terminate (any
// thread) ends a request under way within about a second, and Execute then
// makes no further listener call. It does not wait: a call Execute was
// already making still runs, so a closing window must answer it without
// blocking.
class TCheckForNewVersionProcess {
 public:
  TCheckForNewVersionProcess(const TEditionProfile& edition, std::string mainHost, std::string installedVersion,
                             TUpdateCheckListener& listener, TServiceTimeouts timeouts = {});

  void Execute();
  void Terminate() { terminated_ = true; }

 private:
  std::optional<std::string> Ask(const TWebServiceClient& client, const char* requestPath) const;

  const TEditionProfile& edition_;
  std::string mainHost_;
  std::string installedVersion_;
  TUpdateCheckListener& listener_;
  TServiceTimeouts timeouts_;
  std::atomic<bool> terminated_{false};
};

}  // namespace orv
