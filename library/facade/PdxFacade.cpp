/*
 * Keeps a set of open PDF documents, with one selected at a time, and hands out integer IDs for
 * documents and fonts from one shared registry. The constructor adds a blank document with its
 * info fields set, so calls work before any file is opened. Opening a file or stream adds the
 * document and selects it. Page, font and drawing calls then act on the selected document's page
 * tree and painter. Public entry points are noexcept and turn failures into zero results,
 * lastError_ codes or RenderErrorText.
 */
#include "PdxFacade.h"

#include <algorithm>
#include <exception>

#include "PdxExtra.h"
#include "PdxPageOutput.h"
#include "PdxPageTree.h"
#include "PdxTextEncoding.h"

namespace orv::pdx {

namespace {

constexpr char kBanner[] = "Dirar AVI Divuvev 8.13 (https://www.orvandel.example)";
constexpr int32_t kIdMask = 0x07FFFFFF;
constexpr int32_t kHelvetica = 5;
constexpr double kPainterFontSize = 12;

// True when the variant holds a null pointer, whatever its type.
bool IsNull(const TPdxLibrary::TObject& object) {
  return std::visit([](auto* pointer) { return pointer == nullptr; }, object);
}

}  // namespace

TPdxLibrary::TPdxLibrary() noexcept {
  RenderSettings.LibraryName = L"gdiplus.dll";
  RenderSettings.HighQuality = 1;
  RenderSettings.UseGDIPlus = 1;
  RenderSettings.Reserved = 1;
  RenderSettings.ImagePathModes = 0;
  try {
    auto blank = std::make_unique<TPDFDocument>();
    blank->NewBlankDocument();
    const std::u16string banner = UTF8ToWideString(kBanner);
    const std::u16string now = UTF8ToWideString(NowAsPDFDate());
    blank->SetInfo("Producer", banner);
    blank->SetInfo("Creator", banner);
    blank->SetInfo("CreationDate", now);
    blank->SetInfo("ModDate", now);
    AddDocument(std::move(blank));
    // Activating page 1 also applies the document's first font to the painter.
    ActivatePage(1);
  } catch (...) {
    // Without a blank document the facade still answers, with no pages.
  }
}

TPdxLibrary::~TPdxLibrary() = default;

// The library takes ownership and registers the document. The result is ActivateDocument's 1 or 0,
// not the ID.
int32_t TPdxLibrary::AddDocument(std::unique_ptr<TPDFDocument> document) {
  TPDFDocument* added = document.get();
  documents_.push_back(std::move(document));
  return ActivateDocument(RegisterObject(added));
}

int32_t TPdxLibrary::OpenDocumentFile(const std::string& fileName, const std::string& password) noexcept {
  try {
    // A missing file and an unopenable one both report kPdxErrorUnreadable.
    if (!PdxFileExistsW(fileName)) {
      lastError_ = kPdxErrorUnreadable;
      return 0;
    }
    std::unique_ptr<TPdxWideFileStream> file;
    // An error while opening is swallowed here and shows up as a null file.
    try {
      file = PdxOpenWideFileStream(fileName, kPdxOpenRead | kPdxShareDenyWrite);
    } catch (const std::exception&) {
    }
    if (!file) {
      lastError_ = kPdxErrorUnreadable;
      return 0;
    }
    return OpenDocumentStream(*file, password);
  } catch (...) {
    lastError_ = kPdxErrorUnreadable;
    return 0;
  }
}

int32_t TPdxLibrary::OpenDocumentStream(TStream& stream, const std::string& password) noexcept {
  // Only a successful open leaves kPdxErrorNone. A password request gives kPdxErrorPassword, and
  // damage or any exception gives kPdxErrorUnreadable.
  lastError_ = kPdxErrorNone;
  try {
    auto document = std::make_unique<TPDFDocument>();
    switch (document->OpenFromStream(stream, password)) {
      case TPDFOpenResult::Opened:
        AddDocument(std::move(document));
        return 1;
      case TPDFOpenResult::PasswordNeeded:
        lastError_ = kPdxErrorPassword;
        return 0;
      case TPDFOpenResult::Damaged:
        break;
    }
  } catch (...) {
  }
  lastError_ = kPdxErrorUnreadable;
  return 0;
}

int32_t TPdxLibrary::CountPages() noexcept {
  try {
    return selected_ ? selected_->GetPageTree().CountPages() : 0;
  } catch (...) {
    return 0;
  }
}

int32_t TPdxLibrary::DrawPageToStream(int32_t dpi, int32_t page, int32_t options, TStream& stream) noexcept {
  RenderErrorText.clear();
  RenderDamageText.clear();
  if (!selected_) return 0;
  // The active page and the damage report are saved so the page can be restored and only damage
  // found during this draw is reported.
  const int32_t saved = ActivePageNumber();
  const TPDFDamageReport before = selected_->Damage;
  int32_t result = 0;
  try {
    TPdxPageOutputRequest request;
    // Out-of-range pages are clamped: page 0 draws page 1, and with 5 pages, page 9 draws page 5.
    request.Page = std::clamp(page, 1, std::max(1, CountPages()));
    request.Options = options;
    request.DPI = dpi * Scale;
    // Only the low byte of JPEGQuality is kept.
    request.JPEGQuality = static_cast<uint8_t>(JPEGQuality & 0xFF);
    request.Settings = RenderSettings;
    request.PageBoxIndex = PageBoxIndex;
    TDrawingCaches& caches = DrawingCachesOf(*selected_);
    request.GlyphMasks = &caches.GlyphMasks;
    request.InstalledFaces = &caches.InstalledFaces;
    // Optional content is taken from the catalog's OCProperties when both exist; otherwise none is
    // passed.
    auto* catalog = PdxCast<TPDFDictionary>(selected_->Trailer->GetValue("Root", true));
    request.OptionalContent = catalog ? PdxCast<TPDFDictionary>(catalog->GetValue("OCProperties", true)) : nullptr;
    result = pdx::DrawPageToStream(selected_->GetPageTree(), request, stream, RenderErrorText) == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    RenderErrorText = error.what();
  } catch (...) {
    RenderErrorText = "Rendering failed";
  }
  // The damage text is collected whether drawing succeeded or threw.
  RenderDamageText = selected_->Damage.Since(before).Text();
  ActivatePage(saved);
  return result;
}

// Documents stay open as long as the library: one is never mistaken for
// another drawn before it.
TPdxLibrary::TDrawingCaches& TPdxLibrary::DrawingCachesOf(const TPDFDocument& document) {
  // Only one set of caches is kept, so switching to another document discards the previous caches.
  if (!drawingCaches_ || drawingCachesDocument_ != &document) {
    drawingCaches_ = std::make_unique<TDrawingCaches>();
    drawingCachesDocument_ = &document;
  }
  return *drawingCaches_;
}

int32_t TPdxLibrary::ActivateDocument(int32_t id) noexcept {
  TPDFDocument* document = DocumentById(id);
  if (!document) return 0;
  selected_ = document;
  // Selecting a document resets the selected font to that document's first font.
  SelectedFont = document->FontByIndex(0);
  return 1;
}

int32_t TPdxLibrary::ActivatePage(int32_t n) noexcept {
  if (!selected_) return 0;
  try {
    TPDFPageTree& tree = selected_->GetPageTree();
    tree.ActivatePage(n);
    // The font size is read before the page changes and reapplied afterwards, because ActivateFont
    // resets it to kPainterFontSize.
    const double size = FontSize();
    ActivateFont(ActiveFontId());
    if (size > 0) SetFontSize(size);
    // Reports 1 only when the tree actually reached page n.
    return tree.PageNumber == n ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t TPdxLibrary::ActivePageNumber() noexcept { return selected_ ? selected_->GetPageTree().PageNumber : 0; }

int32_t TPdxLibrary::RegisterObject(TObject object) noexcept {
  // A null pointer gets ID 0, and an object already registered gets its existing ID.
  if (IsNull(object)) return 0;
  auto found = std::find(registry_.begin(), registry_.end(), object);
  if (found == registry_.end()) {
    if (registry_.size() > static_cast<size_t>(kIdMask)) return 0;
    registry_.push_back(object);
    found = registry_.end() - 1;
  }
  // An ID is kPdxIdBase plus the registry index.
  return kPdxIdBase + static_cast<int32_t>(found - registry_.begin());
}

TPdxLibrary::TObject TPdxLibrary::ObjectById(int32_t id) const noexcept {
  const int32_t index = id & kIdMask;
  // An ID without the kPdxIdBase bits, or one indexing past the registry, yields a null document
  // pointer, which the typed lookups turn into null.
  if ((id & kPdxIdBase) != kPdxIdBase || static_cast<size_t>(index) >= registry_.size())
    return static_cast<TPDFDocument*>(nullptr);
  return registry_[static_cast<size_t>(index)];
}

TPDFDocument* TPdxLibrary::DocumentById(int32_t id) const noexcept {
  const TObject object = ObjectById(id);
  auto* const* document = std::get_if<TPDFDocument*>(&object);
  if (!document || !*document) return nullptr;
  // A registered document counts only while the library still owns it.
  const bool owned = std::any_of(documents_.begin(), documents_.end(),
                                 [&](const auto& candidate) { return candidate.get() == *document; });
  return owned ? *document : nullptr;
}

TPDFFont* TPdxLibrary::FontById(int32_t id) const noexcept {
  const TObject object = ObjectById(id);
  auto* const* font = std::get_if<TPDFFont*>(&object);
  return font ? *font : nullptr;
}

int32_t TPdxLibrary::ActivateFont(int32_t id) noexcept {
  TPDFFont* font = FontById(id);
  // The font must belong to the selected document.
  if (!font || !selected_ || !selected_->HasFont(font)) return 0;
  SelectedFont = font;
  TPDFPageTree& tree = selected_->GetPageTree();
  tree.AddFontResource(*font);
  // Activation sets the painter to kPainterFontSize; ActivatePage restores the earlier size
  // itself.
  tree.Painter.SetFont(font, kPainterFontSize);
  return 1;
}

// Registers the selected font if it is not registered yet, so it keeps the same ID across calls.
int32_t TPdxLibrary::ActiveFontId() noexcept { return RegisterObject(SelectedFont); }

double TPdxLibrary::FontSize() noexcept { return selected_ ? selected_->GetPageTree().Painter.FontSize : 0; }

int32_t TPdxLibrary::SetFontSize(double size) noexcept {
  EnsureFont();
  if (!SelectedFont || !selected_) return 0;
  selected_->GetPageTree().Painter.SetFont(SelectedFont, size);
  return 1;
}

void TPdxLibrary::EnsureFont() noexcept {
  if (!selected_) return;
  // With no selected font, or a document without fonts, the built-in kHelvetica is added and
  // activated.
  if (!SelectedFont || selected_->FontCount() == 0) AddBuiltInFont(kHelvetica);
}

int32_t TPdxLibrary::AddBuiltInFont(int32_t fontIndex) noexcept {
  if (!selected_) return 0;
  try {
    // Returns the new font's ID even when activating it fails.
    const int32_t id = RegisterObject(selected_->AddBuiltInFont(fontIndex));
    ActivateFont(id);
    return id;
  } catch (...) {
    return 0;
  }
}

}  // namespace orv::pdx
