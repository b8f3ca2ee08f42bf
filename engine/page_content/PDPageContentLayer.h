#pragma once

#include "PDContentLayer.h"

namespace orv {

// The engine's content layer: makes the fonts, XObjects, graphics states and
// colour spaces that resource dictionaries name, and renders a page through
// its contents and widget appearances. Stateless; one may serve any number
// of documents.
class TovPDPageContentLayer : public TovPDContentLayer {
 public:
  std::unique_ptr<TovPDElement> CreateFont(TovPDDocument* document, TovPDResource* resource, TovPDBaseObject* value,
                                           const std::string& name) override;
  std::unique_ptr<TovPDElement> CreateXObject(TovPDDocument* document, TovPDResource* resource,
                                              TovPDBaseObject* value, const std::string& name) override;
  std::unique_ptr<TovPDElement> CreateGState(TovPDDocument* document, TovPDResource* resource, TovPDBaseObject* value,
                                             const std::string& name) override;
  std::unique_ptr<TovPDElement> CreateColorSpace(TovPDDocument* document, TovPDResource* resource,
                                                 TovPDBaseObject* value, const std::string& name) override;

  // AcceptPage, then the page's contents (a page without /Contents as an
  // empty one, its annotations included) with the page rotation added to rotation.
  void RenderPage(TovPDPage& page, TovPDExportDevice* device, int32_t rotation, double dpiX, double dpiY,
                  bool useMediaBox, bool crop, double x, double y, double w, double h,
                  bool renderAnnotations) override;
};

}  // namespace orv
