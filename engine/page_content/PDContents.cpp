/*
 * Turns a page's /Contents value into one content-stream interpreter per stream and renders them
 * as one stream. Build runs on the first count query: a single stream gives one piece, an array
 * gives one piece per stream item, and anything else gives none. Render starts the page on a fresh
 * state, may clip to the page rectangle, runs each piece after it takes over its predecessor's
 * leftovers, draws annotations on another fresh state and ends the page.
 */
#include "PDContents.h"

#include <optional>

#include "PDAppearanceStream.h"
#include "PDArray.h"
#include "PDContentStream.h"
#include "PDExportDevice.h"
#include "PDPage.h"
#include "PDRect.h"
#include "PDState.h"

namespace orv {

namespace {

std::optional<TovPDPageRect> PageRectOf(const TovPDRect* rect) {
  if (!rect) return std::nullopt;
  return TovPDPageRect{rect->GetLeft(), rect->GetBottom(), rect->GetRight(), rect->GetTop()};
}

}  // namespace

TovPDContents::TovPDContents(TovPDDocument* document, TovPDBaseObject* contents, TovPDPage* page)
    : TovPDElement(contents, document, page) {}

TovPDContents::~TovPDContents() = default;

void TovPDContents::Build() {
  // Set before the checks, so a missing or unusable /Contents is not rebuilt on every count query.
  built_ = true;
  if (!object_) return;
  if (object_->IsStream()) {
    streams_.push_back(std::make_unique<TovPDContentStream>(document_, object_, this));
    return;
  }
  if (!object_->IsArray()) return;
  auto* array = static_cast<TovPDArray*>(object_);
  for (int32_t i = 0; i < array->GetCount(); ++i) {
    TovPDBaseObject* item = array->GetItem(i);
    // Items that are not streams are skipped, so piece indices need not match array indices.
    if (item && item->IsStream()) streams_.push_back(std::make_unique<TovPDContentStream>(document_, item, this));
  }
}

int32_t TovPDContents::GetContentStreamCount() {
  if (!built_) Build();
  return static_cast<int32_t>(streams_.size());
}

TovPDContentStream* TovPDContents::GetContentStream(int32_t index) {
  // GetContentStreamCount builds the list on first use, so this works before any render.
  if (index < 0 || index >= GetContentStreamCount()) return nullptr;
  return streams_[static_cast<size_t>(index)].get();
}

void TovPDContents::RenderAnnotations(TovPDExportDevice& device, const TovPDState& pageState) {
  // Annotations need a page; an owner that is not a TovPDPage draws none.
  if (auto* page = dynamic_cast<TovPDPage*>(owner_)) RenderAnnotationAppearances(*page, device, pageState);
}

void TovPDContents::Render(TovPDExportDevice* device, int32_t pageNumber, double resolutionX, double resolutionY,
                           int32_t rotation, const TovPDRect* subRect, const TovPDRect* pageRect,
                           bool renderAnnotations) {
  // Each call makes a new state, so annotations never see the state the content left behind.
  auto fresh = [&] { return std::make_unique<TovPDState>(rotation, resolutionX, resolutionY, PageRectOf(pageRect)); };
  // With no pieces the device still gets a matching StartPage and EndPage.
  if (GetContentStreamCount() == 0) {
    std::unique_ptr<TovPDState> state = fresh();
    device->StartPage(pageNumber, *state);
    if (renderAnnotations) RenderAnnotations(*device, *fresh());
    device->EndPage();
    return;
  }
  TovPDContentStream& first = *streams_.front();
  first.SetState(fresh());
  TovPDState& state = *first.GetState();
  device->StartPage(pageNumber, state);
  // Only a changed rectangle clips; its corners form a closed path, and the path is cleared so no
  // content operator sees it.
  if (pageRect && pageRect->GetChanged()) {
    state.MoveTo(pageRect->GetLeft(), pageRect->GetBottom());
    state.LineTo(pageRect->GetRight(), pageRect->GetBottom());
    state.LineTo(pageRect->GetRight(), pageRect->GetTop());
    state.LineTo(pageRect->GetLeft(), pageRect->GetTop());
    state.ClosePath();
    device->Clip(state);
    state.NewPath();
  }
  for (size_t i = 0; i < streams_.size(); ++i) {
    // ContinueFrom must come before Run so each piece starts from what its predecessor left.
    if (i > 0) streams_[i]->ContinueFrom(*streams_[i - 1]);
    streams_[i]->Run(device, pageNumber, pageRect, subRect, rotation, resolutionX, resolutionY);
  }
  if (renderAnnotations) RenderAnnotations(*device, *fresh());
  device->EndPage();
}

}  // namespace orv
