/*
 * Builds and runs the About box. The constructor lays out a framed logo with four plain-text
 * labels above an OK row, and with GoToWeb it makes the dialog filter their mouse events. SetTexts
 * only stores the strings; FormActivate puts them into the labels and the title each time the box
 * is shown. Execute runs it modally and returns the result word, which only a click through sets.
 */
#include "UnitAboutDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "ProgramText.h"

namespace orv {

namespace {

// Shown through FromProgramText like the other texts, so its bytes are read as Windows-1252.
constexpr char kCopyrightLine[] = "Copyright \xA9 Velmora. All rights reserved.";
// All coordinates in DrawLogo are drawn for this 64-pixel square.
constexpr int kLogoSize = 64;

// A page with a folded corner over a blue tile: the document the program
// writes.
QPixmap DrawLogo() {
  QPixmap logo(kLogoSize, kLogoSize);
  logo.fill(Qt::transparent);
  QPainter painter(&logo);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(32, 84, 160));
  // A 60-pixel tile with a 2-pixel margin on every side.
  painter.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
  QPainterPath page;
  // The page outline has its top right corner cut along the line from (38, 10) to (48, 20).
  page.moveTo(18, 10);
  page.lineTo(38, 10);
  page.lineTo(48, 20);
  page.lineTo(48, 54);
  page.lineTo(18, 54);
  page.closeSubpath();
  painter.setBrush(Qt::white);
  painter.drawPath(page);
  painter.setBrush(QColor(190, 205, 230));
  // The fold fills the triangle left by the cut corner, in a paler blue.
  painter.drawPolygon(QPolygonF({QPointF(38, 10), QPointF(38, 20), QPointF(48, 20)}));
  painter.setPen(QPen(QColor(32, 84, 160), 2));
  // Five text lines, at y = 28, 33, 38, 43 and 48.
  for (int y = 28; y <= 48; y += 5) painter.drawLine(QPointF(23, y), QPointF(43, y));
  return logo;
}

QLabel* MakeLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  // The texts come from the registry: never read as markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

TAboutDialog::TAboutDialog(QWidget* owner, TAboutClicks clicks) : QDialog(owner) {
  setObjectName("AboutDialog");
  setWindowTitle("About");
  // Only a title bar and a close button, with no resize or help button.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeInfoFrame(clicks));
  layout->addLayout(MakeButtonRow());
  // The dialog takes its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The framed logo and labels; with GoToWeb every one of them is clickable.
QWidget* TAboutDialog::MakeInfoFrame(TAboutClicks clicks) {
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  ImageAppLogo_ = MakeLabel("ImageAppLogo", frame);
  ImageAppLogo_->setPixmap(DrawLogo());
  ImageAppLogo_->setAlignment(Qt::AlignTop);
  sLabelSoftwareName_ = MakeLabel("sLabelSoftwareName", frame);
  QFont bold = sLabelSoftwareName_->font();
  bold.setBold(true);
  sLabelSoftwareName_->setFont(bold);
  sLabel1_ = MakeLabel("sLabel1", frame);
  sLabel2_ = MakeLabel("sLabel2", frame);
  sLabelDescription_ = MakeLabel("sLabelDescription", frame);
  sLabelDescription_->setWordWrap(true);
  // The description wraps, and this minimum width keeps a short box from wrapping it word by word.
  sLabelDescription_->setMinimumWidth(260);

  auto* texts = new QVBoxLayout;
  for (QLabel* label : {sLabelSoftwareName_, sLabel1_, sLabel2_, sLabelDescription_}) texts->addWidget(label);
  texts->addStretch();
  auto* frameLayout = new QHBoxLayout(frame);
  frameLayout->addWidget(ImageAppLogo_);
  // Stretch factor 1 gives any extra width to the texts, not to the logo.
  frameLayout->addLayout(texts, 1);
  if (clicks == TAboutClicks::GoToWeb) {
    for (QLabel* label : {ImageAppLogo_, sLabelSoftwareName_, sLabel1_, sLabel2_, sLabelDescription_}) {
      label->setCursor(Qt::PointingHandCursor);
      // The dialog filters the events of each label, so its eventFilter sees their clicks.
      label->installEventFilter(this);
    }
  }
  return frame;
}

QLayout* TAboutDialog::MakeButtonRow() {
  sBitBtnOK_ = new QPushButton("OK", this);
  sBitBtnOK_->setObjectName("sBitBtnOK");
  sBitBtnOK_->setDefault(true);
  connect(sBitBtnOK_, &QPushButton::clicked, this, [this] { sBitBtnOKClick(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(sBitBtnOK_);
  return buttons;
}

// Only stores the strings; they reach the labels when the box is shown, so texts set after showing
// appear only on a later show.
void TAboutDialog::SetTexts(const std::string& productName, const std::string& version, const std::string& linkText,
                            const std::string& description) {
  productName_ = productName;
  version_ = version;
  linkText_ = linkText;
  description_ = description;
}

std::string TAboutDialog::Execute() {
  exec();
  return resultWord_;
}

// The labels are filled before the base show, so the box appears with its texts and sized to them.
void TAboutDialog::showEvent(QShowEvent* event) {
  FormActivate();
  QDialog::showEvent(event);
}

bool TAboutDialog::eventFilter(QObject* watched, QEvent* event) {
  // A click is the left button let go over the control, as with OK.
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // A press that is dragged off the control and released outside it does nothing.
    if (mouse->button() == Qt::LeftButton && widget != nullptr &&
        widget->rect().contains(mouse->position().toPoint())) {
      GoToWebClick();
      // Returning true keeps the label from handling the click itself.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutDialog::FormActivate() {
  // Replaces the plain "About" title set in the constructor.
  setWindowTitle(FromProgramText("About " + productName_));
  sLabelSoftwareName_->setText(FromProgramText(productName_ + " " + version_));
  sLabel1_->setText(FromProgramText(kCopyrightLine));
  sLabel2_->setText(FromProgramText(linkText_));
  sLabelDescription_->setText(FromProgramText(description_));
  // Focus on OK, so Enter closes the box without a click through.
  sBitBtnOK_->setFocus();
}

void TAboutDialog::sBitBtnOKClick() { accept(); }

void TAboutDialog::GoToWebClick() {
  // Setting the word before accept makes Execute return it.
  resultWord_ = kAboutGoToWeb;
  accept();
}

}  // namespace orv
