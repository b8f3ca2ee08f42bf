/*
 * Turns the free window's link commands into shell opens of web and mail addresses built from the
 * stored website and the maker's hosts. SetWebsite has to run before the links are used, since
 * every address except the donate and pro pages is derived from website_. Feedback and Donate
 * first ask in an OK/Cancel box and open their target only on OK.
 */
#include "FreeEditionLinks.h"

#include <utility>

#include "DesktopShell.h"
#include "UpdateCheckThread.h"
#include "UserDialogs.h"

namespace orv {

namespace {

constexpr char kProductName[] = "Free Orvandel";
constexpr char kDescription[] =
    "Free Orvandel converts a PDF document into an editable Word document, "
    "keeping its text, layout and pictures.";

}  // namespace

TFreeEditionLinks::TFreeEditionLinks(TUserDialogs& dialogs, TDesktopShell& shell, TMakerHosts hosts)
    : dialogs_(dialogs), shell_(shell), hosts_(std::move(hosts)) {}

void TFreeEditionLinks::SetWebsite(std::string website) { website_ = std::move(website); }

// Derived again on each call, so it always follows the latest SetWebsite.
std::string TFreeEditionLinks::WebHost() const { return hosts_.WebHostFor(website_); }

void TFreeEditionLinks::OpenWebsite() { shell_.OpenInShell(website_); }

void TFreeEditionLinks::OpenVideoTutorial() { shell_.OpenInShell(VideoTutorialLink(website_)); }

void TFreeEditionLinks::OpenSocial(TSocialSite site) { shell_.OpenInShell(SocialLink(website_, site)); }

void TFreeEditionLinks::SendFeedback(QWidget* owner) {
  OpenAfterOk(owner, FeedbackPrompt(false), FeedbackAddress(WebHost()));
}

void TFreeEditionLinks::Donate(QWidget* owner) { OpenAfterOk(owner, DonatePrompt(), hosts_.DonatePage()); }

void TFreeEditionLinks::OpenProPage() { shell_.OpenInShell(hosts_.ProPage()); }

void TFreeEditionLinks::AskForUpgrade(QWidget* owner, const std::string& prompt) {
  // Qualified so the call reaches the free function declared in UpdateCheckThread.h, not this
  // member of the same name.
  orv::AskForUpgrade(dialogs_, shell_, owner, prompt, website_);
}

void TFreeEditionLinks::ShowAbout(QWidget* owner, const std::string& installedVersion) {
  // The second line shows the address a click leads to.
  TAboutTexts texts{kProductName, installedVersion, website_, kDescription};
  // Only the result word kAboutGoToWeb leads on to the website; closing the box any other way
  // opens nothing.
  if (dialogs_.ShowAbout(owner, texts) == kAboutGoToWeb) OpenWebsite();
}

void TFreeEditionLinks::OpenAfterOk(QWidget* owner, const std::string& prompt, const std::string& target) {
  // Cancel or a closed box leaves target unopened.
  if (dialogs_.ShowMessage(owner, TBoxKind::Information, prompt, TBoxButtons::OkCancel) == TBoxAnswer::Ok) {
    shell_.OpenInShell(target);
  }
}

}  // namespace orv
