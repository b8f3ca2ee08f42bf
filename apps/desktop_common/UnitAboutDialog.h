#pragma once

#include <QDialog>
#include <string>

#include "UserDialogs.h"

class QLabel;
class QLayout;
class QPushButton;

namespace orv {

// The About box: product name and version, copyright, web address and a
// description. With clicks GoToWeb a click on the logo or any label closes
// it with the result word "gotoweb"; with None they are plain. OK, Escape
// and the close button leave the word empty. Texts are the program's 8-bit
// Windows-1252 strings.
class TAboutDialog : public QDialog {
 public:
  explicit TAboutDialog(QWidget* owner = nullptr, TAboutClicks clicks = TAboutClicks::GoToWeb);

  void SetTexts(const std::string& productName, const std::string& version, const std::string& linkText,
                const std::string& description);
  // Modal; returns "gotoweb" or empty.
  std::string Execute();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* MakeInfoFrame(TAboutClicks clicks);
  QLayout* MakeButtonRow();
  void FormActivate();
  void sBitBtnOKClick();
  // Bound to the logo and every label.
  void GoToWebClick();

  std::string productName_;
  std::string version_;
  std::string linkText_;
  std::string description_;
  std::string resultWord_;  // empty until a click through

  QLabel* ImageAppLogo_ = nullptr;
  QLabel* sLabelSoftwareName_ = nullptr;
  QLabel* sLabel1_ = nullptr;
  QLabel* sLabel2_ = nullptr;
  QLabel* sLabelDescription_ = nullptr;
  QPushButton* sBitBtnOK_ = nullptr;
};

}  // namespace orv
