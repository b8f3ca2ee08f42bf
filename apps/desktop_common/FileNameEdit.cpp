#include "FileNameEdit.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace orv {

namespace {

// The first local file of a drop; empty for anything else (text, web links).
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return {};
}

// A folder as it is; a file's own folder.
QString FolderOf(const QString& path) {
  const QFileInfo info(path);
  return info.isDir() ? QDir::cleanPath(path) : info.absolutePath();
}

}  // namespace

TFileNameEdit::TFileNameEdit(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  setAcceptDrops(true);
}

void TFileNameEdit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && isEnabled() && onClick_) onClick_();
}

void TFileNameEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TFileNameEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TFileNameEdit::dropEvent(QDropEvent* event) {
  QString file = DroppedFile(event->mimeData());
  if (file.isEmpty()) return;
  if (namesFolder_) file = FolderOf(file);
  if (TakeFileName(file)) event->acceptProposedAction();
}

void TFileNameEdit::SetLongestName(int characters, std::function<void()> onRefused) {
  longestName_ = characters;
  onRefused_ = std::move(onRefused);
}

// Characters as the user counts them: a letter outside the basic plane is
// one, not two UTF-16 units.
bool TFileNameEdit::TakeFileName(const QString& name) {
  if (longestName_ > 0 && name.toUcs4().size() > longestName_) {
    if (onRefused_) onRefused_();
    return false;
  }
  setText(name);
  return true;
}

}  // namespace orv
