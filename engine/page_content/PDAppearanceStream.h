#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "PDElement.h"
#include "PDRect.h"

namespace orv {

class TovPDExportDevice;
class TovPDPage;
class TovPDState;
class TovPDXObject;

// An annotation's rectangle and its normal appearance (ISO 32000-1, 12.5.5).
class TovPDAppearanceStream : public TovPDElement {
 public:
  // stateName: the appearance state to show; empty takes the annotation's /AS.
  TovPDAppearanceStream(TovPDDocument* document, std::string_view stateName, TovPDBaseObject* annotation);
  ~TovPDAppearanceStream() override;

  // /Rect bound to its array, made once; nullptr when it is not an array.
  const TovPDRect* GetRect();
  // /AP /N as an XObject (a form when it has no /Subtype), made once: a
  // stream, or the entry of the state name (else "Off") of a state
  // dictionary; nullptr when there is none.
  TovPDXObject* GetAppearanceForm();

 private:
  TovPDBaseObject* ChooseAppearance();

  std::optional<TovPDRect> rect_;
  bool rectRead_ = false;
  std::unique_ptr<TovPDXObject> form_;
  bool formRead_ = false;
  std::string stateName_;
};

// Draws the normal appearance of every annotation the page shows, each in a
// clone of pageState (the page's fresh state) with its box, as its /Matrix
// maps it, fitted to the annotation's rectangle (ISO 32000-1, 12.5.5):
// BeginAnnotation, SaveState, UpdateCTM, DrawForm, RestoreState.
void RenderAnnotationAppearances(TovPDPage& page, TovPDExportDevice& device, const TovPDState& pageState);

}  // namespace orv
