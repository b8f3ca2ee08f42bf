/*
 * Draws a page picture centred on a sky-blue fill at the scale the window sets. SetPicture and
 * SetScale drop the cached scaled copy and ask for a repaint, and paintEvent rebuilds that copy
 * only when the wanted size differs from the cached one. Each resize also calls the optional
 * handler.
 */
#include "PreviewView.h"

#include <QPainter>
#include <cmath>

#include "CubicResampler.h"

namespace orv {

namespace {

const QColor kSkyBlue(135, 206, 235);

}  // namespace

TPreviewView::TPreviewView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tImage32Preview"));
  setAutoFillBackground(false);
}

void TPreviewView::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  scaled_ = QImage();
  update();
}

void TPreviewView::SetScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  scaled_ = QImage();
  update();
}

void TPreviewView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kSkyBlue);
  if (picture_.isNull()) return;
  // For example, a 1000-pixel-wide page at scale 0.3 gives 300 pixels, and any scale gives at
  // least 1 pixel, so the resampler never gets a zero size.
  const int width = std::max(1, static_cast<int>(std::lround(picture_.width() * scale_)));
  const int height = std::max(1, static_cast<int>(std::lround(picture_.height() * scale_)));
  if (scaled_.width() != width || scaled_.height() != height)
    scaled_ = (width == picture_.width() && height == picture_.height()) ? picture_
                                                                          : CubicResample(picture_, width, height);
  // When the scaled picture is larger than the view, the offsets go negative and it is clipped
  // evenly on both sides.
  painter.drawImage((this->width() - width) / 2, (this->height() - height) / 2, scaled_);
}

void TPreviewView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (onResize_) onResize_();
}

}  // namespace orv
