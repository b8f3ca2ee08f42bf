/*
 * Implements each of the user dialogs with Qt's modal widgets. Shown texts go through Displayed as
 * native text, while typed values come back as Windows-1252 program text and chosen files as
 * native paths. Both file pickers share RunFileDialog, which turns the program's bar-separated
 * filter into Qt's form. Message boxes map the kind and buttons to Qt's icon, caption and buttons,
 * then map the pressed button back to an answer.
 */
#include "QtUserDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

#include "ProgramText.h"
#include "UnitAboutDialog.h"

namespace orv {

namespace {

// The program's texts end their lines with CR LF.
QString Displayed(const std::string& text) {
  // For example "One\r\nTwo" becomes "One\nTwo"; a lone CR or LF is left as it is.
  return FromShownText(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// "Description (*.ext)|*.ext|..." as Qt's "Description (*.ext);;...".
QString QtFilter(const std::string& filter) {
  // The filter is read as UTF-8, not as shown text.
  QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList entries;
  // Parts are taken in pairs, so a trailing odd part is dropped. For example "PDF files
  // (*.pdf)|*.pdf|All files|*.*" gives "PDF files (*.pdf);;All files (*.*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    // A description that already shows its pattern in brackets is kept as it is; otherwise the
    // pattern is appended in brackets.
    entries << (description.contains(QLatin1Char('(')) ? description
                                                        : description + QStringLiteral(" (") + parts[i + 1] + ')');
  }
  return entries.join(QStringLiteral(";;"));
}

std::optional<std::string> RunFileDialog(QWidget* owner, QFileDialog::AcceptMode mode, const std::string& filter,
                                         const std::string& defaultExtension, const std::string& title) {
  QFileDialog dialog(owner);
  // An empty title keeps Qt's own window title.
  if (!title.empty()) dialog.setWindowTitle(FromShownText(title));
  dialog.setAcceptMode(mode);
  // Opening accepts only an existing file; saving also accepts a new name.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilter(QtFilter(filter));
  QString suffix = QString::fromStdString(defaultExtension);
  // Both ".pdf" and "pdf" give the suffix "pdf", which the dialog adds to a typed name that has
  // none.
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  // Start asks about an existing output itself.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // Cancel, or a dialog that selected nothing, gives no answer; otherwise only the first selected
  // file is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ToNativePath(dialog.selectedFiles().front());
}

// These three mappings give NoIcon, an empty caption or a lone Ok for a value outside the
// enumerators.
QMessageBox::Icon IconOf(TBoxKind kind) {
  switch (kind) {
    case TBoxKind::Warning:
      return QMessageBox::Warning;
    case TBoxKind::Error:
      return QMessageBox::Critical;
    case TBoxKind::Information:
      return QMessageBox::Information;
    case TBoxKind::Confirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

QString CaptionOf(TBoxKind kind) {
  switch (kind) {
    case TBoxKind::Warning:
      return QStringLiteral("Warning");
    case TBoxKind::Error:
      return QStringLiteral("Error");
    case TBoxKind::Information:
      return QStringLiteral("Information");
    case TBoxKind::Confirmation:
      return QStringLiteral("Confirm");
  }
  return {};
}

QMessageBox::StandardButtons ButtonsOf(TBoxButtons buttons) {
  switch (buttons) {
    case TBoxButtons::Ok:
      return QMessageBox::Ok;
    case TBoxButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case TBoxButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
  }
  return QMessageBox::Ok;
}

// Escape and the close button count as the negative answer.
TBoxAnswer AnswerOf(int button, TBoxButtons buttons) {
  switch (button) {
    case QMessageBox::Ok:
      return TBoxAnswer::Ok;
    case QMessageBox::Yes:
      return TBoxAnswer::Yes;
    case QMessageBox::No:
      return TBoxAnswer::No;
    default:
      // Any other button, such as Cancel or an escape, is the negative answer for the buttons
      // shown: No for YesNo, Cancel otherwise.
      return buttons == TBoxButtons::YesNo ? TBoxAnswer::No : TBoxAnswer::Cancel;
  }
}

}  // namespace

TBoxAnswer TQtUserDialogs::ShowMessage(QWidget* owner, TBoxKind kind, const std::string& text, TBoxButtons buttons) {
  // The caption comes from the kind alone, so every warning is titled "Warning".
  QMessageBox box(IconOf(kind), CaptionOf(kind), Displayed(text), ButtonsOf(buttons), owner);
  return AnswerOf(box.exec(), buttons);
}

void TQtUserDialogs::CloseMessage(QWidget* owner, const std::string& text) {
  // Boxes are found by the same Displayed text that ShowMessage set, so passing the same string
  // matches. A box shown without an owner is never found here, and only visible direct children
  // are closed.
  if (owner == nullptr) return;
  for (QMessageBox* box : owner->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
    if (box->isVisible() && box->text() == Displayed(text)) box->reject();
}

std::optional<std::string> TQtUserDialogs::AskPassword(QWidget* owner, const std::string& caption,
                                                       const std::string& prompt) {
  QInputDialog dialog(owner);
  dialog.setInputMode(QInputDialog::TextInput);
  // The field is masked and always starts empty.
  dialog.setTextEchoMode(QLineEdit::Password);
  dialog.setWindowTitle(Displayed(caption));
  dialog.setLabelText(Displayed(prompt));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The typed password is encoded as Windows-1252, the engines' encoding.
  return ToProgramText(dialog.textValue());
}

std::optional<std::string> TQtUserDialogs::ChooseOpenFile(QWidget* owner, const std::string& filter,
                                                          const std::string& defaultExtension,
                                                          const std::string& title) {
  return RunFileDialog(owner, QFileDialog::AcceptOpen, filter, defaultExtension, title);
}

std::optional<std::string> TQtUserDialogs::ChooseSaveFile(QWidget* owner, const std::string& filter,
                                                          const std::string& defaultExtension,
                                                          const std::string& title) {
  return RunFileDialog(owner, QFileDialog::AcceptSave, filter, defaultExtension, title);
}

std::string TQtUserDialogs::ShowAbout(QWidget* owner, const TAboutTexts& texts) {
  // The clicks setting decides whether the logo and labels lead to the web.
  TAboutDialog dialog(owner, texts.clicks);
  dialog.SetTexts(texts.productName, texts.version, texts.linkText, texts.description);
  // Returns "gotoweb" after a click through, else an empty string.
  return dialog.Execute();
}

std::vector<std::string> TQtUserDialogs::ChooseOpenFiles(QWidget* owner, const std::string& filter) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilter(QtFilter(filter));
  std::vector<std::string> chosen;
  // Cancel gives an empty list, the same as choosing nothing.
  if (dialog.exec() != QDialog::Accepted) return chosen;
  for (const QString& file : dialog.selectedFiles()) chosen.push_back(ToNativePath(file));
  return chosen;
}

std::optional<std::string> TQtUserDialogs::ChooseFolder(QWidget* owner) {
  QFileDialog dialog(owner);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ToNativePath(dialog.selectedFiles().front());
}

std::optional<std::string> TQtUserDialogs::AskText(QWidget* owner, const std::string& caption,
                                                   const std::string& prompt, const std::string& initialValue) {
  QInputDialog dialog(owner);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(Displayed(caption));
  dialog.setLabelText(Displayed(prompt));
  // The initial value is decoded from Windows-1252, so the answer comes back in the same encoding
  // it went in.
  dialog.setTextValue(FromProgramText(initialValue));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return ToProgramText(dialog.textValue());
}

}  // namespace orv
