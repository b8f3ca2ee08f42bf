/*
 * Builds the editions' links by plain concatenation onto the registry website or the maker's host
 * names, which come from the environment with built-in fallbacks; nothing is escaped, so inputs go
 * out as given.
 */
#include "WebLinks.h"

#include <cstdlib>

namespace orv {

namespace {

std::string Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // Unset and empty both take the fallback.
  return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

TMakerHosts TMakerHosts::FromSettings() {
  return {Setting("ORVANDEL_MAIN_HOST", "www.orvandel.example"),
          Setting("ORVANDEL_SECOND_HOST", "www.velmora-soft.example")};
}

std::string TMakerHosts::WebHostFor(const std::string& website) const {
  // A substring test: the main host anywhere in the website, path or query included, selects it,
  // and an empty main host matches every website.
  return website.find(main) != std::string::npos ? main : second;
}

std::string TMakerHosts::DonatePage() const { return "http://" + main + "/orvandel-free-donate.html"; }

std::string TMakerHosts::ProPage() const { return "http://" + main + "/orvandel.html"; }

std::string VideoTutorialLink(const std::string& website) { return website + "?playvideo"; }

std::string SocialLink(const std::string& website, TSocialSite site) {
  switch (site) {
    case TSocialSite::Facebook:
      return website + "?social=fb";
    case TSocialSite::Twitter:
      return website + "?social=tw";
    case TSocialSite::GooglePlus:
      return website + "?social=gp";
  }
  // Reached only for a value outside the three enumerators; the website then goes out unchanged.
  return website;
}

std::string FeedbackAddress(const std::string& webHost) { return "mailto:feedback@" + webHost; }

std::string FeedbackPrompt(bool proEdition) {
  std::string text = "Feedback\r\n\r\n  Please click on OK button to send any\r\n  comments or questions you may have!";
  // The pro edition's text ends with one more line break.
  return proEdition ? text + "\r\n" : text;
}

std::string DonatePrompt() {
  return "Donate this free software!\r\n\r\n"
         "  If you like Free Orvandel you may like to\r\n"
         "  donate the very small sum of $15.00 or \u20ac"
         "15.00 on PayPal\r\n"
         "  to help us keep developing and updating. Thank you!\r\n\r\n"
         "  Please click on OK button to donate.";
}

}  // namespace orv
