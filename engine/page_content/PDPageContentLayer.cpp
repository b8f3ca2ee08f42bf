/*
 * Implements the content layer's element factories and its page rendering. Font and graphics-state
 * entries that are not dictionaries give nullptr; XObject and colour-space entries are checked
 * only by their own factories. RenderPage first asks the device to accept the page. It then adds
 * the page rotation to the requested one and computes the target rectangle. Last, it renders
 * /Contents inside the crop box, or the media box, through a TovPDContents.
 */
#include "PDPageContentLayer.h"

#include "PDColorSpace.h"
#include "PDContents.h"
#include "PDDictionary.h"
#include "PDExportDevice.h"
#include "PDFont.h"
#include "PDGState.h"
#include "PDPage.h"
#include "PDResource.h"
#include "PDRect.h"
#include "PDXObject.h"

namespace orv {

std::unique_ptr<TovPDElement> TovPDPageContentLayer::CreateFont(TovPDDocument* document, TovPDResource* resource,
                                                                TovPDBaseObject* value, const std::string& name) {
  if (!value || !value->IsDictionary()) return nullptr;
  return TovPDFont::CreateFont(document, resource, name, static_cast<TovPDDictionary*>(value));
}

std::unique_ptr<TovPDElement> TovPDPageContentLayer::CreateXObject(TovPDDocument* document, TovPDResource* resource,
                                                                   TovPDBaseObject* value, const std::string& name) {
  return TovPDXObject::CreateXObject(document, resource, name, value);
}

std::unique_ptr<TovPDElement> TovPDPageContentLayer::CreateGState(TovPDDocument* document, TovPDResource* resource,
                                                                  TovPDBaseObject* value, const std::string& name) {
  if (!value || !value->IsDictionary()) return nullptr;
  return std::make_unique<TovPDGState>(document, name, static_cast<TovPDDictionary*>(value), resource);
}

std::unique_ptr<TovPDElement> TovPDPageContentLayer::CreateColorSpace(TovPDDocument* document, TovPDResource*,
                                                                      TovPDBaseObject* value, const std::string& name) {
  // Colour spaces taken from resources start at depth 0; the resource itself is not passed on.
  return TovPDColorSpace::CreateColorSpace(value, name, 0, document);
}

void TovPDPageContentLayer::RenderPage(TovPDPage& page, TovPDExportDevice* device, int32_t rotation, double dpiX,
                                       double dpiY, bool useMediaBox, bool crop, double x, double y, double w,
                                       double h, bool renderAnnotations) {
  // A device that declines the page gets nothing: no rectangle is computed and no content runs.
  if (!device->AcceptPage(&page, rotation, dpiX, dpiY, useMediaBox, crop, x, y, w, h)) return;
  // One correction step: both angles lie within one turn.
  int32_t turned = rotation + page.GetRotate();
  // Example: rotation 270 with /Rotate 180 sums to 450, which becomes 90; rotation -90 with
  // /Rotate 0 becomes 270.
  if (turned > 359) turned -= 360;
  else if (turned < 0) turned += 360;
  TovPDRect rect;
  // GetPageRect receives this copy in place of crop, so anything it writes there stays local.
  bool cropCopy = crop;
  // rect is filled from the turned angle, the region x, y, w, h, the device's viewport orientation
  // and the resolution, and is then handed to Render as the target.
  page.GetPageRect(turned, useMediaBox, cropCopy, rect, x, y, w, h, device->GetViewportFromTop(), dpiX, dpiY);
  TovPDDictionary* dictionary = page.GetDictionary();
  // A page without /Contents (or with a null one) runs as an empty one: its
  // annotations, a form filler's notes or stamps, are still shown.
  TovPDBaseObject* value = dictionary ? dictionary->GetValue("Contents") : nullptr;
  const TovPDRect* box = page.GetCropBox();
  // A page without a crop box is rendered inside its media box.
  if (!box) box = page.GetMediaBox();
  TovPDContents contents(page.GetDocument(), value, &page);
  contents.Render(device, page.GetNumber(), dpiX, dpiY, turned, box, &rect, renderAnnotations);
}

}  // namespace orv
