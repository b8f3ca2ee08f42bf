#include "PDAppearanceStream.h"

#include <algorithm>

#include "PDArray.h"
#include "PDDictionary.h"
#include "PDExportDevice.h"
#include "PDForm.h"
#include "PDName.h"
#include "PDOptionalContent.h"
#include "PDPage.h"
#include "PDResource.h"
#include "PDState.h"

namespace orv {

namespace {

TovPDDictionary* DictionaryOf(TovPDBaseObject* object) {
  return object && object->IsDictionary() ? static_cast<TovPDDictionary*>(object) : nullptr;
}

void DrawWidget(TovPDPage& page, TovPDExportDevice& device, TovPDDictionary& annotation,
                const std::string& fieldValue) {
  TovPDAppearanceStream appearance(page.GetDocument(), fieldValue, &annotation);
  const TovPDRect* rect = appearance.GetRect();
  std::optional<TovPDPageRect> box;
  if (rect) box = TovPDPageRect{rect->GetLeft(), rect->GetBottom(), rect->GetRight(), rect->GetTop()};
  TovPDState state(0, 72, 72, box);
  state.PageNumber = page.GetNumber();
  device.BeginAnnotation(state);
  device.SaveState(state);
  if (rect) {
    state.CTM.e = rect->GetLeft();
    state.CTM.f = std::min(rect->GetBottom(), rect->GetTop());
  }
  device.UpdateCTM(state, state.CTM);
  auto* form = dynamic_cast<TovPDForm*>(appearance.GetAppearanceForm());
  TovPDResource* resources = form ? form->GetResources() : nullptr;
  TovPDResource* pageResources = page.GetResources();
  // Appearances made by form fillers often name the page's fonts without
  // listing them (the /DR of the form).
  if (resources && pageResources && resources != pageResources && resources->GetFontCount() == 0)
    resources->UseFonts(pageResources->GetFonts());
  if (form && !HiddenByOptionalContent(page.GetDocument(), form->GetObject())) device.DrawForm(state, *form);
  device.RestoreState(state);
}

}  // namespace

TovPDAppearanceStream::TovPDAppearanceStream(TovPDDocument* document, std::string_view stateName,
                                             TovPDBaseObject* annotation)
    : TovPDElement(annotation, document, nullptr), stateName_(stateName) {}

TovPDAppearanceStream::~TovPDAppearanceStream() = default;

const TovPDRect* TovPDAppearanceStream::GetRect() {
  if (!rectRead_) {
    rectRead_ = true;
    TovPDDictionary* annotation = DictionaryOf(object_);
    TovPDBaseObject* value = annotation ? annotation->GetValue("Rect") : nullptr;
    if (value && value->IsArray()) rect_.emplace(static_cast<TovPDArray*>(value));
  }
  return rect_ ? &*rect_ : nullptr;
}

TovPDBaseObject* TovPDAppearanceStream::ChooseAppearance() {
  TovPDDictionary* annotation = DictionaryOf(object_);
  TovPDDictionary* appearances = annotation ? DictionaryOf(annotation->GetValue("AP")) : nullptr;
  TovPDBaseObject* normal = appearances ? appearances->GetValue("N") : nullptr;
  TovPDDictionary* states = DictionaryOf(normal);
  if (!states) return normal;
  if (stateName_.empty()) {
    TovPDBaseObject* current = annotation->GetValue("AS");
    if (current && current->IsName()) stateName_ = static_cast<TovPDName*>(current)->GetValue();
  }
  TovPDBaseObject* chosen = stateName_.empty() ? nullptr : states->GetValue(stateName_);
  return chosen ? chosen : states->GetValue("Off");
}

TovPDXObject* TovPDAppearanceStream::GetAppearanceForm() {
  if (!formRead_) {
    formRead_ = true;
    TovPDBaseObject* chosen = ChooseAppearance();
    if (chosen) form_ = TovPDXObject::CreateXObject(document_, this, "", chosen);
  }
  return form_.get();
}

void RenderWidgetAppearances(TovPDPage& page, TovPDExportDevice& device) {
  page.ForEachVisibleWidget([&](TovPDDictionary& annotation, const std::string& fieldValue) {
    DrawWidget(page, device, annotation, fieldValue);
  });
}

}  // namespace orv
