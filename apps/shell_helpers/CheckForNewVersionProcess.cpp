/*
 * Runs the start-up check: one client makes the video request and then the version request, each a
 * form post carrying the edition's product id. The listener hears only of a video and of a newer
 * version. Version texts are read as numbers whatever the locale, then compared, and the offered
 * one is written with two decimals into the upgrade text. The terminated flag is checked around
 * every request and before the upgrade prompt, so a check ended meanwhile stays silent.
 */
#include "CheckForNewVersionProcess.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "TextHelpers.h"

namespace orv {

const TEditionProfile kFreeEditionProfile{"8", "A newer Free Orvandel is available!\r\n", ""};
const TEditionProfile kProEditionProfile{"9", "Newer Quenzor Orvandel Pro available!\r\n", "\r\n"};

namespace {

constexpr char kVideoRequest[] = "/requests/getytvideoid.php";
constexpr char kVersionRequest[] = "/requests/checkversionid.php";
constexpr char kNothing[] = "false";

}  // namespace

// A leading '+' is dropped, as from_chars does not take one; any text left after the number, as in
// "1.5b", makes it no number.
std::optional<float> ReadVersionNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  auto single = static_cast<float>(value);
  if (!std::isfinite(single)) return std::nullopt;
  return single;
}

// The %03 width keeps at least three digits, so the point always has a digit before it: 0.5 gives
// 50, "050", "0.50", then ".50"; -0.001 rounds to 0 hundredths and gives ".00" without a minus.
std::string FormatVersionNumber(float value) {
  // Whole hundredths, halves rounded away from zero, then the point put in.
  long double hundredths = std::floor(std::fabs(static_cast<long double>(value)) * 100 + 0.5L);
  char digits[64];
  std::snprintf(digits, sizeof digits, "%03.0Lf", hundredths);
  std::string text(digits);
  text.insert(text.size() - 2, ".");
  if (text.starts_with("0.")) text.erase(0, 1);
  return value < 0 && hundredths > 0 ? "-" + text : text;
}

std::optional<std::string> UpgradeText(const TEditionProfile& edition, const std::string& installedVersion,
                                       const std::string& answer) {
  auto installed = ReadVersionNumber(installedVersion);
  auto offered = ReadVersionNumber(answer);
  // Equal versions give no text; only a strictly larger offer counts.
  if (!installed || !offered || !(*installed < *offered)) return std::nullopt;
  return edition.upgradeFirstLine + "Version number: " + FormatVersionNumber(*offered) +
         "\r\n\r\nWould you like to upgrade now?";
}

TCheckForNewVersionProcess::TCheckForNewVersionProcess(const TEditionProfile& edition, std::string mainHost,
                                                       std::string installedVersion, TUpdateCheckListener& listener,
                                                       TServiceTimeouts timeouts)
    : edition_(edition),
      mainHost_(std::move(mainHost)),
      installedVersion_(std::move(installedVersion)),
      listener_(listener),
      timeouts_(timeouts) {}

void TCheckForNewVersionProcess::Execute() {
  TWebServiceClient client(kServiceUserAgent, terminated_, timeouts_);
  // Only "false" means no video; an empty answer counts as one.
  if (auto video = Ask(client, kVideoRequest); video && *video != kNothing) listener_.ShowVideoTutorial();
  auto version = Ask(client, kVersionRequest);
  if (!version || *version == kNothing) return;
  if (auto text = UpgradeText(edition_, installedVersion_, *version); text && !terminated_) {
    listener_.AskForUpgrade(*text + edition_.promptSuffix);
  }
}

// The answer, or nothing when the request failed or the check was ended.
std::optional<std::string> TCheckForNewVersionProcess::Ask(const TWebServiceClient& client,
                                                           const char* requestPath) const {
  // Checked before and after the post, so an answer that arrives after Terminate is dropped.
  if (terminated_) return std::nullopt;
  auto answer = client.PostForm("http://" + mainHost_ + requestPath, {{"product_id", edition_.productId}});
  return terminated_ ? std::nullopt : answer;
}

}  // namespace orv
