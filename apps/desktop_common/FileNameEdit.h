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
  // Names longer than characters are refused whole, never cut: the text
  // stays and onRefused is called.
  void SetLongestName(int characters, std::function<void()> onRefused);
  // The field names a folder: a dropped file stands for the folder it is in,
  // as a file manager's folder field takes it.
  void SetNamesFolder() { namesFolder_ = true; }
  // The name of a chosen or dropped file becomes the text unless it is
  // refused; false when it is.
  bool TakeFileName(const QString& name);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  std::function<void()> onClick_;
  int longestName_ = 0;  // 0: any length
  bool namesFolder_ = false;
  std::function<void()> onRefused_;
};

}  // namespace orv
