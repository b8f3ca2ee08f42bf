#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace orv {

// The preview's image view: the page picture centred on a sky-blue ground at
// the scale the window sets, shrunk by our own cubic resampler.
class TPreviewView : public QWidget {
 public:
  explicit TPreviewView(QWidget* parent = nullptr);

  void SetPicture(QImage picture);
  void ClearPicture() { SetPicture({}); }
  const QImage& Picture() const { return picture_; }
  void SetScale(double scale);
  double Scale() const { return scale_; }
  // Called on every resize of the view.
  void SetOnResize(std::function<void()> handler) { onResize_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage picture_;
  QImage scaled_;  // picture_ at scale_, made when first painted
  double scale_ = 1.0;
  std::function<void()> onResize_;
};

}  // namespace orv
