#pragma once

#include <QLineEdit>
#include <functional>

namespace orv {

// A file name field that is filled only by its dialog or by dropping a file
// on it: typing is off, a click asks the owner to open the dialog, and a
// dropped local file replaces the text. Every change of the text, by the
// program as well, reaches textChanged.
class TFileNameEdit : public QLineEdit {
 public:
  explicit TFileNameEdit(QWidget* parent = nullptr);

  void SetOnClick(std::function<void()> handler) { onClick_ = std::move(handler); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  std::function<void()> onClick_;
};

}  // namespace orv
