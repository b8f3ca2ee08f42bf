/*
 * Opens the preview's file on the worker, reads its page count and hands each result to the host
 * on the window's thread through Synchronize, ending with RenderingFinished. The failure text is
 * chosen by checking, in this order, for an unreadable file, a rejected password and contents the
 * engine cannot read.
 */
#include "RenderingPageProcess.h"

#include "BatchList.h"
#include "PdxFacade.h"

namespace orv {

// The file's own state comes first: a file that has gone missing reads as missing even when the
// engine also reports a password error.
std::string OpenFailureText(const std::string& path, int32_t lastError) {
  const std::string reason = UnreadableFileReason(path);
  if (!reason.empty()) return path + "\r\n\r\n" + "The file cannot be opened: " + reason + ".";
  if (lastError == pdx::kPdxErrorPassword) return path + "\r\n\r\n" + "Wrong password, please try it again!";
  return DamagedFileText(path);
}

TRenderingPageProcess::TRenderingPageProcess(QObject* uiContext, TRenderingHost& host, pdx::TPdxLibrary& engine,
                                             std::string fileName, std::string password)
    : host_(host),
      engine_(engine),
      fileName_(std::move(fileName)),
      password_(std::move(password)),
      worker_(uiContext) {}

void TRenderingPageProcess::Start() {
  worker_.Start([this] { Execute(); });
}

// With no file name nothing is opened, errorText stays empty and DrawPreview draws the current
// page.
void TRenderingPageProcess::Execute() {
  std::string errorText;
  if (!fileName_.empty()) errorText = OpenFile();
  if (!errorText.empty()) worker_.Synchronize([&] { host_.ShowRenderingError(errorText + "\r\n"); });
  worker_.Synchronize([&] { host_.DrawPreview(errorText); });
  worker_.Synchronize([this] { host_.RenderingFinished(); });
}

std::string TRenderingPageProcess::OpenFile() {
  // A failed open leaves the engine's previous (or blank) document selected,
  // whose page would pass for this file's: it is an error of its own.
  if (engine_.OpenDocumentFile(fileName_, password_) != 1) return OpenFailureText(fileName_, engine_.LastError());
  const int pages = engine_.CountPages();
  worker_.Synchronize([&] { host_.SetPageCount(pages); });
  return {};
}

}  // namespace orv
