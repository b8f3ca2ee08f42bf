#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "PdxDocument.h"
#include "PdxInstalledFaces.h"
#include "PdxPicasso.h"
#include "PdxRenderer.h"

namespace orv {
class TStream;
}

namespace orv::pdx {

// Last errors of the facade.
inline constexpr int32_t kPdxErrorNone = 0;
inline constexpr int32_t kPdxErrorUnreadable = 401;
inline constexpr int32_t kPdxErrorPassword = 404;

// The first identifier handed out; the low bits are the registry index.
inline constexpr int32_t kPdxIdBase = 0x58000000;

// The engine's entry point: documents handed out as integer identifiers,
// the selected document, page and font, the render settings, and failures
// as a last error. No call raises to its caller.
class TPdxLibrary {
 public:
  TPdxLibrary() noexcept;
  ~TPdxLibrary();
  TPdxLibrary(const TPdxLibrary&) = delete;
  TPdxLibrary& operator=(const TPdxLibrary&) = delete;

  // 1 opened (and selected), 0 failed.
  int32_t OpenDocumentFile(const std::string& fileName, const std::string& password) noexcept;
  int32_t OpenDocumentStream(TStream& stream, const std::string& password) noexcept;
  int32_t LastError() const noexcept { return lastError_; }
  int32_t CountPages() noexcept;
  // Page is clamped to the document; 1 done, 0 failed (RenderErrorText says why).
  int32_t DrawPageToStream(int32_t dpi, int32_t page, int32_t options, TStream& stream) noexcept;
  int32_t ActivateDocument(int32_t id) noexcept;
  int32_t ActivatePage(int32_t n) noexcept;
  int32_t ActivePageNumber() noexcept;

  // Objects handed out as identifiers; 0 stands for none.
  using TObject = std::variant<TPDFDocument*, TPDFFont*>;
  int32_t RegisterObject(TObject object) noexcept;
  // Nothing (a null document) for an invalid identifier.
  TObject ObjectById(int32_t id) const noexcept;
  TPDFDocument* DocumentById(int32_t id) const noexcept;
  TPDFFont* FontById(int32_t id) const noexcept;

  int32_t ActivateFont(int32_t id) noexcept;
  int32_t ActiveFontId() noexcept;
  double FontSize() noexcept;
  int32_t SetFontSize(double size) noexcept;
  void EnsureFont() noexcept;
  int32_t AddBuiltInFont(int32_t fontIndex) noexcept;

  const std::vector<std::unique_ptr<TPDFDocument>>& Documents() const { return documents_; }
  TPDFDocument* SelectedDocument() const { return selected_; }

  TPDFFont* SelectedFont = nullptr;
  std::string RenderErrorText;
  // What the latest page rendering skipped as damaged, from the document's
  // damage report; empty when nothing was. Kept apart from RenderErrorText,
  // whose texts are the renderer's own.
  std::string RenderDamageText;
  TGDIPlusSettings RenderSettings;
  int32_t JPEGQuality = 75;
  double Scale = 1.0;
  TPDFPageBox PageBoxIndex = TPDFPageBox::CropBox;

 private:
  int32_t AddDocument(std::unique_ptr<TPDFDocument> document);
  // What drawing keeps of a document for its next pages.
  struct TDrawingCaches {
    TGlyphMaskCache GlyphMasks;
    TPdxInstalledFaces InstalledFaces;
  };
  TDrawingCaches& DrawingCachesOf(const TPDFDocument& document);

  std::vector<std::unique_ptr<TPDFDocument>> documents_;
  TPDFDocument* selected_ = nullptr;
  int32_t lastError_ = kPdxErrorNone;
  std::vector<TObject> registry_;
  // The caches of the document drawn last.
  std::unique_ptr<TDrawingCaches> drawingCaches_;
  const TPDFDocument* drawingCachesDocument_ = nullptr;
};

// What the application creates.
class TPdxFacade : public TPdxLibrary {};

}  // namespace orv::pdx
