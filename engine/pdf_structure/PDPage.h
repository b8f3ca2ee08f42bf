#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PDElement.h"
#include "PDRect.h"

namespace orv {

class TovPDDictionary;
class TovPDExportDevice;
class TovPDInheritedProperty;
class TovPDPageTree;
class TovPDResource;

// One page: its boxes, rotation and resources, its own entries first, then
// those inherited through the page tree; the page rectangle for a rendering;
// and the widget annotations to draw over it. Rendering itself is the
// content layer's (TovPDContentLayer::RenderPage).
class TovPDPage : public TovPDElement {
 public:
  // A widget to draw: its annotation dictionary and its form field's value.
  using TAnnotationVisitor = std::function<void(TovPDDictionary& annotation, const std::string& fieldValue)>;

  // dictionary is borrowed from the document.
  TovPDPage(TovPDDocument* document, TovPDBaseObject* dictionary, TovPDPageTree* pageTree);
  ~TovPDPage() override;

  // The page's own box (bound to its array), else the inherited one, else
  // nullptr; a null entry is absent. An own media box that is not an array
  // gives way to the own crop box, then to the inherited media box; an own
  // crop box that is not an array gives nullptr (the media box serves).
  TovPDRect* GetMediaBox();
  TovPDRect* GetCropBox();
  // Own /Rotate, else the inherited one, else 0; from 0 to 359. An own
  // entry that is not an angle gives 0, a null one is absent.
  int32_t GetRotate();
  // The page's own resources, else the inherited ones, else nullptr.
  TovPDResource* GetResources();
  // Width and height of the crop box, else of the media box, else of a US
  // Letter page, each box normalised to lower-left, upper-right (a box
  // without area counts as none); answers the normalised box used.
  const TovPDRect* GetPageSize(double& width, double& height);
  // The rectangle in points of a rendering; without a region (w or h < 0)
  // the media box or the crop box. flip: the device counts y from the top.
  void GetPageRect(int32_t rotation, bool useMediaBox, bool& crop, TovPDRect& rect, double x, double y, double w,
                   double h, bool flip, double dpiX, double dpiY);

  // Rendering hooks, completed by the content layer of the document; without
  // one nothing is rendered.
  void RenderToDevice(TovPDExportDevice* device, int32_t rotation, double dpiX, double dpiY, bool useMediaBox,
                      bool crop, double x, double y, double w, double h, bool renderAnnotations);
  void Render(TovPDExportDevice* device, int32_t rotation, double dpiX, double dpiY, bool useMediaBox, bool crop,
              bool reserved, bool renderAnnotations);
  // Calls visit, in order, for every widget of /Annots that is neither
  // hidden nor invisible (by its flags or by its optional content),
  // descending into /Kids of fields, and for every other annotation with an
  // appearance that a viewer shows: not hidden, not /NoView, not a popup,
  // its optional content on (its field value empty).
  void ForEachShownAnnotation(const TAnnotationVisitor& visit);
  // The /V text of the form field whose widget is that object (one level of
  // /Kids searched); empty when there is none.
  std::string GetFieldValue(int32_t annotationNumber);

  // Writing side: marks the page changed and points /Parent at the tree root.
  // Writing side: also takes the attributes the page inherits into its own
  // dictionary, since flattening the tree drops the nodes that held them.
  void Update() override;
  void ReleaseCaches();

  int32_t GetNumber() const { return number_; }
  void SetNumber(int32_t number) { number_ = number; }
  bool HasInheritedProperty() const { return inherited_ != nullptr; }
  void SetInheritedProperty(std::shared_ptr<TovPDInheritedProperty> inherited);
  TovPDDictionary* GetDictionary() const;
  // Object numbers of the annotations the last widget walk met.
  const std::vector<int32_t>& GetAnnotationNumbers() const { return annotationNumbers_; }

 private:
  void TakeInheritedAttributes(TovPDDictionary& dictionary);
  // The media box or the crop box, normalised and falling back as
  // GetPageSize does.
  const TovPDRect* RenderBox(bool useMediaBox);
  TovPDBaseObject* OwnEntry(const char* key) const;
  TovPDRect* Box(const char* key, std::optional<TovPDRect>& own, bool& fromRecord);
  TovPDRect* UnreadableMediaBox();
  void VisitAnnotation(TovPDBaseObject* annotation, const std::string& fieldValue, const TAnnotationVisitor& visit,
                       int depth);

  TovPDPageTree* pageTree_;
  std::optional<TovPDRect> mediaBox_;
  std::optional<TovPDRect> cropBox_;
  std::unique_ptr<TovPDResource> resources_;
  std::optional<TovPDRect> geometryBox_;
  std::optional<TovPDRect> mediaGeometryBox_;
  int32_t number_ = 0;
  std::vector<int32_t> annotationNumbers_;
  bool cropFromRecord_ = false;
  bool mediaFromRecord_ = false;
  std::shared_ptr<TovPDInheritedProperty> inherited_;
};

}  // namespace orv
