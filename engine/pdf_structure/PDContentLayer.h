#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orv {

class TovPDBaseObject;
class TovPDDocument;
class TovPDElement;
class TovPDExportDevice;
class TovPDPage;
class TovPDResource;

// What the page-content layer lends the document model. Fonts, XObjects,
// graphics states and colour spaces are classes of that layer, and so is the
// interpreter that renders a page; the document model must not depend on it,
// so a document holds one of these, installed by whoever renders with it.
class TovPDContentLayer {
 public:
  virtual ~TovPDContentLayer() = default;

  // The element for one entry of a resource dictionary's /Font, /XObject,
  // /ExtGState or /ColorSpace: value is the entry's resolved value, name its
  // key. nullptr when the entry gives none; the caller owns the result.
  virtual std::unique_ptr<TovPDElement> CreateFont(TovPDDocument* document, TovPDResource* resource,
                                                   TovPDBaseObject* value, const std::string& name) = 0;
  virtual std::unique_ptr<TovPDElement> CreateXObject(TovPDDocument* document, TovPDResource* resource,
                                                      TovPDBaseObject* value, const std::string& name) = 0;
  virtual std::unique_ptr<TovPDElement> CreateGState(TovPDDocument* document, TovPDResource* resource,
                                                     TovPDBaseObject* value, const std::string& name) = 0;
  virtual std::unique_ptr<TovPDElement> CreateColorSpace(TovPDDocument* document, TovPDResource* resource,
                                                         TovPDBaseObject* value, const std::string& name) = 0;

  // TovPDPage::RenderToDevice: offers the page to the device, works out the
  // page rectangle (TovPDPage::GetPageRect) and interprets the contents and
  // the shown annotations (TovPDPage::ForEachShownAnnotation).
  virtual void RenderPage(TovPDPage& page, TovPDExportDevice* device, int32_t rotation, double dpiX, double dpiY,
                          bool useMediaBox, bool crop, double x, double y, double w, double h,
                          bool renderAnnotations) = 0;
};

}  // namespace orv
