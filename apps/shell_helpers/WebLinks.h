#pragma once

#include <string>

// Where the editions' links lead, and the texts shown before some of them.
// "website" is the registry's "Website" value.
namespace orv {

// The maker's two host names: the main one serves the web service and the
// fixed pages. Settings: $ORVANDEL_MAIN_HOST and $ORVANDEL_SECOND_HOST; a
// host may carry a port ("127.0.0.1:8080").
struct TMakerHosts {
  std::string main;
  std::string second;

  static TMakerHosts FromSettings();

  // The host the status bar shows and the feedback mail goes to: the main
  // host when the website contains it, else the second host.
  std::string WebHostFor(const std::string& website) const;
  std::string DonatePage() const;  // free edition only
  std::string ProPage() const;     // free edition, when the pro edition is not installed
};

enum class TSocialSite { Facebook, Twitter, GooglePlus };

std::string VideoTutorialLink(const std::string& website);
std::string SocialLink(const std::string& website, TSocialSite site);
std::string FeedbackAddress(const std::string& webHost);

// The texts of the information boxes shown before the feedback and donate
// links (shown text, UTF-8: the donate text holds the euro sign).
std::string FeedbackPrompt(bool proEdition);
std::string DonatePrompt();

}  // namespace orv
