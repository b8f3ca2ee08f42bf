#include "PageCountCheck.h"

#include "DialogsInputBox.h"
#include "ExecuteCMD.h"
#include "PdfInfoTool.h"
#include "TextHelpers.h"
#include "UserDialogs.h"

namespace orv {

namespace {

constexpr char kDamagedWarning[] = "Couldn't read PDF header info!\r\nProbably this file is damaged!";
constexpr char kWrongPassword[] = "Wrong password, please try it again!";
constexpr char kPasswordCaption[] = "Password needed";
constexpr char kPasswordPrompt[] = "This PDF is password protected! Please enter the password:\r\n";

bool IsRegularFile(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

std::string TPageCountCheck::AskTool(const std::string& pdfPath, const std::string& password) const {
  // Without its own folder the tool would be looked for in the current one.
  // A FIFO or a device would keep the tool, and the window, waiting.
  if (toolFolder_.empty() || !IsRegularFile(pdfPath)) return {};
  TPdfInfoCommand command = PdfInfoCommand(pdfPath, password);
  return RunProgram(command.arguments, toolFolder_.string(), command.standardInput);
}

TPageCountResult TPageCountCheck::Run(const std::string& pdfPath) {
  TPageCountResult result;
  for (;;) {
    TPdfInfoReply reply = ReadPdfInfoReply(AskTool(pdfPath, result.password));
    if (!reply.passwordRequired) {
      result.pageCount = reply.pageCount;
      // An encryption the tool cannot read is something the user can act
      // on; any other file it cannot read is called damaged.
      if (!result.pageCount)
        dialogs_.ShowMessage(owner_, TBoxKind::Warning,
                             reply.encryptionError.empty() ? kDamagedWarning : reply.encryptionError, TBoxButtons::Ok);
      break;
    }
    if (!AskForPassword(result.password)) break;
  }
  if (!result.pageCount) result.password.clear();
  return result;
}

bool TPageCountCheck::AskForPassword(std::string& password) {
  if (!TrimBlanks(password).empty())
    dialogs_.ShowMessage(owner_, TBoxKind::Error, kWrongPassword, TBoxButtons::Ok);
  password.clear();
  TDialogsInputBox box(dialogs_, owner_);
  return TMyInputQuery(box).QueryPassword(kPasswordCaption, kPasswordPrompt, password) &&
         !TrimBlanks(password).empty();
}

}  // namespace orv
