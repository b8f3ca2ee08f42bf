#include "RenderingPageProcess.h"

#include <exception>

#include "PdxFacade.h"

namespace orv {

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

void TRenderingPageProcess::Execute() {
  std::string errorText;
  if (!fileName_.empty()) errorText = OpenFile();
  if (!errorText.empty()) worker_.Synchronize([&] { host_.ShowRenderingError(errorText + "\r\n"); });
  worker_.Synchronize([&] { host_.DrawPreview(errorText); });
  worker_.Synchronize([this] { host_.RenderingFinished(); });
}

std::string TRenderingPageProcess::OpenFile() {
  try {
    // A file the engine cannot open keeps the previous (or blank) document,
    // whose pages are then shown.
    engine_.OpenDocumentFile(fileName_, password_);
    const int pages = engine_.CountPages();
    worker_.Synchronize([&] { host_.SetPageCount(pages); });
    return {};
  } catch (const std::exception& error) {
    return error.what();
  }
}

}  // namespace orv
