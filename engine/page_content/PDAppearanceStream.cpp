/*
 * Draws the normal appearances of a page's annotations onto an export device.
 * RenderAnnotationAppearances walks the annotations the page shows and hands each to
 * DrawAnnotation. DrawAnnotation builds a TovPDAppearanceStream over the annotation dictionary,
 * reads its /Rect and its chosen appearance form, and places that form on the rectangle through
 * Placement. TovPDAppearanceStream caches both lookups behind rectRead_ and formRead_, so each is
 * worked out at most once per object. ChooseAppearance may fill an empty stateName_ from /AS, so
 * the state is fixed by the first call to GetAppearanceForm.
 */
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
#include "PDStream.h"

namespace orv {

namespace {

// A null or non-dictionary object gives nullptr, so callers can chain lookups without checking
// each step.
TovPDDictionary* DictionaryOf(TovPDBaseObject* object) {
  return object && object->IsDictionary() ? static_cast<TovPDDictionary*>(object) : nullptr;
}

// The corners of box through matrix, as a box.
TovPDRect Through(const TovPDMatrix& m, const TovPDRect& box) {
  // Starting from extremes lets the first mapped corner set all four bounds. Under a rotation or
  // skew any corner can land on any side, so all four corners are mapped and their hull is taken.
  double left = 1e300, bottom = 1e300, right = -1e300, top = -1e300;
  for (double x : {box.GetLeft(), box.GetRight()})
    for (double y : {box.GetBottom(), box.GetTop()}) {
      // PDF affine map: x' = a*x + c*y + e, y' = b*x + d*y + f.
      const double px = m.a * x + m.c * y + m.e, py = m.b * x + m.d * y + m.f;
      left = std::min(left, px), right = std::max(right, px), bottom = std::min(bottom, py), top = std::max(top, py);
    }
  return {left, bottom, right, top};
}

// ISO 32000-1, 12.5.5: the form's box, as its /Matrix maps it, scaled and
// moved onto the rectangle; a form without a box is moved only.
TovPDMatrix Placement(const TovPDRect& rect, const TovPDForm* form) {
  // Through an identity matrix the rectangle comes back ordered, left not past right and bottom
  // not above top, whatever corner order /Rect gave.
  const TovPDRect fitted = Through(TovPDMatrix(), rect);
  auto* stream = form ? dynamic_cast<TovPDStream*>(form->GetObject()) : nullptr;
  TovPDDictionary* dictionary = stream ? stream->GetDictionary() : nullptr;
  TovPDBaseObject* boxValue = dictionary ? dictionary->GetValue("BBox") : nullptr;
  // Without a /BBox array the scale stays 1 and the form is only moved to the rectangle's
  // lower-left corner.
  if (!boxValue || !boxValue->IsArray()) return {1, 0, 0, 1, fitted.GetLeft(), fitted.GetBottom()};
  const TovPDRect box =
      Through(TovPDMatrix::CreateFromArray(dictionary->GetValue("Matrix")),
              TovPDRect(static_cast<TovPDArray*>(boxValue)).Unbound());
  // Example: box 0 0 100 50 (identity /Matrix) onto rect 10 20 210 120 gives sx = 200/100 = 2, sy
  // = 100/50 = 2, e = 10 - 0*2 = 10, f = 20. A zero or negative extent keeps scale 1 rather than
  // dividing by it.
  const double width = box.GetRight() - box.GetLeft(), height = box.GetTop() - box.GetBottom();
  const double sx = width > 0 ? (fitted.GetRight() - fitted.GetLeft()) / width : 1;
  const double sy = height > 0 ? (fitted.GetTop() - fitted.GetBottom()) / height : 1;
  return {sx, 0, 0, sy, fitted.GetLeft() - box.GetLeft() * sx, fitted.GetBottom() - box.GetBottom() * sy};
}

// Each annotation draws in its own clone of the page state, so the placement matrix never reaches
// the page or the next annotation.
void DrawAnnotation(TovPDPage& page, TovPDExportDevice& device, const TovPDState& pageState,
                    TovPDDictionary& annotation, const std::string& fieldValue) {
  // The field value serves as the appearance state name; empty means /AS decides.
  TovPDAppearanceStream appearance(page.GetDocument(), fieldValue, &annotation);
  const TovPDRect* rect = appearance.GetRect();
  std::unique_ptr<TovPDState> state = pageState.Clone();
  state->PageNumber = page.GetNumber();
  device.BeginAnnotation(*state);
  device.SaveState(*state);
  auto* form = dynamic_cast<TovPDForm*>(appearance.GetAppearanceForm());
  // Without a /Rect the identity matrix is used, and the form draws in the page's own coordinates.
  const TovPDMatrix placement = rect ? Placement(rect->Unbound(), form) : TovPDMatrix();
  state->ConcatMatrix(placement);
  device.UpdateCTM(*state, placement);
  TovPDResource* resources = form ? form->GetResources() : nullptr;
  TovPDResource* pageResources = page.GetResources();
  // Appearances made by form fillers often name the page's fonts without
  // listing them (the /DR of the form).
  if (resources && pageResources && resources != pageResources && resources->GetFontCount() == 0)
    resources->UseFonts(pageResources->GetFonts());
  // SaveState and RestoreState bracket this call even when there is no form or it is hidden, so
  // the device's state stack stays balanced.
  if (form && !HiddenByOptionalContent(page.GetDocument(), form->GetObject())) device.DrawForm(*state, *form);
  device.RestoreState(*state);
}

}  // namespace

TovPDAppearanceStream::TovPDAppearanceStream(TovPDDocument* document, std::string_view stateName,
                                             TovPDBaseObject* annotation)
    : TovPDElement(annotation, document, nullptr), stateName_(stateName) {}

TovPDAppearanceStream::~TovPDAppearanceStream() = default;

const TovPDRect* TovPDAppearanceStream::GetRect() {
  if (!rectRead_) {
    // Set before reading, so a missing or non-array /Rect is not looked up again; rect_ then stays
    // empty.
    rectRead_ = true;
    TovPDDictionary* annotation = DictionaryOf(object_);
    TovPDBaseObject* value = annotation ? annotation->GetValue("Rect") : nullptr;
    if (value && value->IsArray()) rect_.emplace(static_cast<TovPDArray*>(value));
  }
  return rect_ ? &*rect_ : nullptr;
}

// /N is either a stream, returned as it is, or a dictionary of states. Example: /AS /Yes over /N
// << /Yes s1 /Off s2 >> with an empty state name gives s1; an unlisted state gives /Off's entry,
// or nullptr when there is no /Off.
TovPDBaseObject* TovPDAppearanceStream::ChooseAppearance() {
  TovPDDictionary* annotation = DictionaryOf(object_);
  TovPDDictionary* appearances = annotation ? DictionaryOf(annotation->GetValue("AP")) : nullptr;
  TovPDBaseObject* normal = appearances ? appearances->GetValue("N") : nullptr;
  TovPDDictionary* states = DictionaryOf(normal);
  if (!states) return normal;
  if (stateName_.empty()) {
    // annotation is non-null here: states can only be non-null when it was found.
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
    // The XObject is held by form_, so the returned pointer lives as long as this appearance
    // object.
    if (chosen) form_ = TovPDXObject::CreateXObject(document_, this, "", chosen);
  }
  return form_.get();
}

void RenderAnnotationAppearances(TovPDPage& page, TovPDExportDevice& device, const TovPDState& pageState) {
  page.ForEachShownAnnotation([&](TovPDDictionary& annotation, const std::string& fieldValue) {
    DrawAnnotation(page, device, pageState, annotation, fieldValue);
  });
}

}  // namespace orv
