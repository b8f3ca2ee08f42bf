/*
 * Answers a page's boxes, size, rotation, resources and shown annotations from the page dictionary
 * first, falling back on inherited_ for attributes the page leaves out. Own boxes and resources
 * are cached until ReleaseCaches. GetPageSize and RenderBox normalize a box into geometryBox_ or
 * mediaGeometryBox_, and GetPageRect maps a device-pixel region onto that box. Rendering is handed
 * to the document's content layer. ForEachShownAnnotation walks /Annots and field /Kids, filtering
 * them by flags and optional content, and Update copies inherited attributes and a /Parent
 * reference into the page dictionary.
 */
#include "PDPage.h"

#include <algorithm>

#include "Limits.h"
#include "PDArray.h"
#include "PDCatalog.h"
#include "PDContentLayer.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDIndirectRef.h"
#include "PDInheritedProperty.h"
#include "PDInteger.h"
#include "PDModelException.h"
#include "PDName.h"
#include "PDOptionalContent.h"
#include "PDPageTree.h"
#include "PDReal.h"
#include "PDResource.h"
#include "PDString.h"
#include "PDUtils.h"

namespace orv {

namespace {

// ISO 32000-1, 12.5.3: annotation flags.
constexpr int32_t kInvisible = 1;
// Bits of /F; HasFlags reports whether any bit of a combined mask is set.
constexpr int32_t kHidden = 2;
constexpr int32_t kNoView = 32;

// US Letter, for a page without any box.
constexpr double kDefaultWidth = 612;
// In points: 8.5 by 11 inches at 72 per inch.
constexpr double kDefaultHeight = 792;

TovPDDictionary* AsDictionary(TovPDBaseObject* value) {
  return value && value->IsDictionary() ? static_cast<TovPDDictionary*>(value) : nullptr;
}

// A null value is an absent entry (ISO 32000-1, 7.3.9).
bool IsAbsent(const TovPDBaseObject* value) { return !value || value->IsNull(); }

TovPDArray* AsArray(TovPDBaseObject* value) {
  return value && value->IsArray() ? static_cast<TovPDArray*>(value) : nullptr;
}

bool HasFlags(const TovPDDictionary& annotation, int32_t flags) {
  const TovPDBaseObject* value = annotation.GetValue("F");
  // A missing /F or one that is not an integer counts as no flags.
  return value && value->IsInteger() && (static_cast<const TovPDInteger*>(value)->GetValue() & flags) != 0;
}

// The box with its corners as lower-left and upper-right (a form filler
// writes [0 792 612 0]); none when it is absent or has no area, which the
// page's geometry treats alike.
std::optional<TovPDRect> NormalBox(const TovPDRect* box) {
  if (!box) return std::nullopt;
  const double left = std::min(box->GetLeft(), box->GetRight());
  const double right = std::max(box->GetLeft(), box->GetRight());
  const double bottom = std::min(box->GetBottom(), box->GetTop());
  const double top = std::max(box->GetBottom(), box->GetTop());
  // Written as negations so that a NaN coordinate also gives none. For example, [0 792 612 0]
  // becomes 0 0 612 792, while [10 10 10 50] has no width and gives none.
  if (!(right > left) || !(top > bottom)) return std::nullopt;
  return TovPDRect(left, bottom, right, top);
}

// The text of a field's /V when it is a string or a name.
std::string ValueText(const TovPDBaseObject* value) {
  // A name's text is used as is, a hex string is decoded to bytes first, and any other type gives
  // empty text.
  if (value && value->IsName()) return static_cast<const TovPDName*>(value)->GetValue();
  if (!value || !value->IsString()) return "";
  const auto* string = static_cast<const TovPDString*>(value);
  return string->IsHex() ? HexTextToString(string->GetValue()) : string->GetValue();
}

}  // namespace

TovPDPage::TovPDPage(TovPDDocument* document, TovPDBaseObject* dictionary, TovPDPageTree* pageTree)
    : TovPDElement(dictionary, document, pageTree), pageTree_(pageTree) {}

TovPDPage::~TovPDPage() = default;

// Null when the page object is not a dictionary, which every accessor below tolerates.
TovPDDictionary* TovPDPage::GetDictionary() const { return AsDictionary(object_); }

void TovPDPage::SetInheritedProperty(std::shared_ptr<TovPDInheritedProperty> inherited) {
  inherited_ = std::move(inherited);
}

TovPDBaseObject* TovPDPage::OwnEntry(const char* key) const {
  TovPDDictionary* dictionary = GetDictionary();
  return dictionary ? dictionary->GetValue(key) : nullptr;
}

// A box parsed from the page's own array is cached in own. An absent or null entry sets fromRecord
// and returns the inherited box uncached, so each later call asks inherited_ again.
TovPDRect* TovPDPage::Box(const char* key, std::optional<TovPDRect>& own, bool& fromRecord) {
  if (own) return &*own;
  TovPDBaseObject* value = OwnEntry(key);
  if (value && value->IsArray()) {
    own.emplace(static_cast<TovPDArray*>(value));
    return &*own;
  }
  // Tells the media-box call from the crop-box call by which cache it was given.
  const bool media = &own == &mediaBox_;
  // A present entry that is not an array makes the media box fall back, while a crop box gives
  // none without consulting the inherited one.
  if (!IsAbsent(value)) return media ? UnreadableMediaBox() : nullptr;
  fromRecord = true;
  if (!inherited_) return nullptr;
  return media ? inherited_->GetMediaBox() : inherited_->GetCropBox();
}

// A media box that cannot be read gives way to the page's own crop box, as
// other readers take it, then to the inherited one; an unreadable crop box
// gives way to the media box where the callers fall back on it.
TovPDRect* TovPDPage::UnreadableMediaBox() {
  TovPDBaseObject* crop = OwnEntry("CropBox");
  if (crop && crop->IsArray()) {
    // Cached in mediaBox_, so later calls through Box return it at once.
    mediaBox_ = TovPDRect(static_cast<TovPDArray*>(crop)).Unbound();
    return &*mediaBox_;
  }
  // Set here because the fallback bypasses the line in Box that sets fromRecord.
  mediaFromRecord_ = true;
  return inherited_ ? inherited_->GetMediaBox() : nullptr;
}

TovPDRect* TovPDPage::GetMediaBox() { return Box("MediaBox", mediaBox_, mediaFromRecord_); }

TovPDRect* TovPDPage::GetCropBox() { return Box("CropBox", cropBox_, cropFromRecord_); }

int32_t TovPDPage::GetRotate() {
  TovPDBaseObject* value = OwnEntry("Rotate");
  // An absent or null /Rotate inherits, and it is 0 when there is no inherited record.
  if (IsAbsent(value)) return inherited_ ? inherited_->GetRotate() : 0;
  // An angle that cannot be read leaves the page upright.
  return TovPDInheritedProperty::Angle(value).value_or(0);
}

TovPDResource* TovPDPage::GetResources() {
  // Only the page's own /Resources dictionary is cached here; inherited resources are fetched from
  // inherited_ on each call.
  if (resources_) return resources_.get();
  TovPDDictionary* dictionary = GetDictionary();
  TovPDDictionary* own = dictionary ? AsDictionary(dictionary->GetValue("Resources")) : nullptr;
  if (own) {
    resources_ = std::make_unique<TovPDResource>(document_, own, this);
    return resources_.get();
  }
  return inherited_ ? inherited_->GetResources() : nullptr;
}

const TovPDRect* TovPDPage::GetPageSize(double& width, double& height) {
  // Crop box first, then media box, then Letter. The result lives in geometryBox_, so the returned
  // pointer holds until the next call or ReleaseCaches. For example, a page with no boxes gives a
  // width of 612 and a height of 792.
  geometryBox_ = NormalBox(GetCropBox());
  if (!geometryBox_) geometryBox_ = NormalBox(GetMediaBox());
  // ISO 32000-1 requires a media box; readers commonly assume US Letter.
  if (!geometryBox_) geometryBox_.emplace(0, 0, kDefaultWidth, kDefaultHeight);
  width = geometryBox_->GetRight() - geometryBox_->GetLeft();
  height = geometryBox_->GetTop() - geometryBox_->GetBottom();
  return &*geometryBox_;
}

const TovPDRect* TovPDPage::RenderBox(bool useMediaBox) {
  // useMediaBox asks for the media box alone and falls back on the crop-first choice only when it
  // is absent or has no area.
  if (useMediaBox) {
    mediaGeometryBox_ = NormalBox(GetMediaBox());
    if (mediaGeometryBox_) return &*mediaGeometryBox_;
  }
  double width = 0;
  double height = 0;
  return GetPageSize(width, height);
}

void TovPDPage::GetPageRect(int32_t rotation, bool useMediaBox, bool& crop, TovPDRect& rect, double x, double y,
                            double w, double h, bool flip, double dpiX, double dpiY) {
  const TovPDRect* box = RenderBox(useMediaBox);
  // A negative width or height asks for the whole box. crop is forced on only when the crop-first
  // box is used.
  if (w < 0 || h < 0) {
    if (!useMediaBox) crop = true;
    rect.Assign(*box);
    return;
  }
  // Pixels to points: at 144 dpi, x = 144 gives 72 points.
  const double x0 = x * 72 / dpiX;
  const double x1 = (x + w) * 72 / dpiX;
  const double y0 = y * 72 / dpiY;
  const double y1 = (y + h) * 72 / dpiY;
  const double l = box->GetLeft();
  const double b = box->GetBottom();
  const double r = box->GetRight();
  const double t = box->GetTop();
  // Maps the pixel region into the unrotated box. At 90 degrees, device x runs up from the bottom
  // and device y runs left from the right edge, and flip measures device y from the other edge.
  // Any rotation other than 90, 180 or 270 is treated as 0.
  switch (rotation) {
    case 90:
      if (flip) rect.SetRect(l + y0, b + x0, l + y1, b + x1);
      else rect.SetRect(r - y1, b + x0, r - y0, b + x1);
      break;
    case 180:
      if (flip) rect.SetRect(r - x1, b + y0, r - x0, b + y1);
      else rect.SetRect(r - x1, t - y1, r - x0, t - y0);
      break;
    case 270:
      if (flip) rect.SetRect(r - y1, t - x1, r - y0, t - x0);
      else rect.SetRect(l + y0, t - x1, l + y1, t - x0);
      break;
    default:
      if (flip) rect.SetRect(l + x0, t - y1, l + x1, t - y0);
      else rect.SetRect(l + x0, b + y0, l + x1, b + y1);
      break;
  }
}

void TovPDPage::RenderToDevice(TovPDExportDevice* device, int32_t rotation, double dpiX, double dpiY,
                               bool useMediaBox, bool crop, double x, double y, double w, double h,
                               bool renderAnnotations) {
  TovPDContentLayer* layer = document_ ? document_->GetContentLayer() : nullptr;
  // Without a document or a content layer nothing is drawn.
  if (layer) layer->RenderPage(*this, device, rotation, dpiX, dpiY, useMediaBox, crop, x, y, w, h, renderAnnotations);
}

void TovPDPage::Render(TovPDExportDevice* device, int32_t rotation, double dpiX, double dpiY, bool useMediaBox,
                       bool crop, bool, bool renderAnnotations) {
  // Passes -1 for the region, which GetPageRect reads as the whole box; the unnamed bool goes
  // unused.
  RenderToDevice(device, rotation, dpiX, dpiY, useMediaBox, crop, -1, -1, -1, -1, renderAnnotations);
}

void TovPDPage::ForEachShownAnnotation(const TAnnotationVisitor& visit) {
  // The visited-object list is cleared on each walk, so an annotation seen on an earlier walk is
  // visited again.
  annotationNumbers_.clear();
  TovPDDictionary* dictionary = GetDictionary();
  TovPDArray* annotations = dictionary ? AsArray(dictionary->GetValue("Annots")) : nullptr;
  for (int32_t i = 0; annotations && i < annotations->GetCount(); ++i) {
    TovPDBaseObject* annotation = annotations->GetItem(i);
    // Each top-level annotation gets the field value found for its object number in /AcroForm
    // /Fields.
    if (annotation) VisitAnnotation(annotation, GetFieldValue(annotation->GetObjectNumber()), visit, 0);
  }
}

void TovPDPage::VisitAnnotation(TovPDBaseObject* annotation, const std::string& fieldValue,
                                const TAnnotationVisitor& visit, int depth) {
  TovPDDictionary* dictionary = AsDictionary(annotation);
  // depth bounds nesting through /Kids.
  if (!dictionary || depth > limits::kMaxReferenceDepth) return;
  // Each annotation object once: /Kids that lead back to an ancestor end here.
  const int32_t number = dictionary->GetObjectNumber();
  // Direct objects carry a negative number and are never skipped as repeats.
  if (number >= 0 && std::find(annotationNumbers_.begin(), annotationNumbers_.end(), number) !=
                         annotationNumbers_.end()) {
    return;
  }
  annotationNumbers_.push_back(number);
  const TovPDBaseObject* subtype = dictionary->GetValue("Subtype");
  if (subtype && subtype->NameEquals("Widget")) {
    // A widget is hidden by any of Invisible, Hidden or NoView, or by its /OC.
    if (HasFlags(*dictionary, kInvisible | kHidden | kNoView) || HiddenByOptionalContent(document_, dictionary))
      return;
    visit(*dictionary, fieldValue);
    return;
  }
  // Any other annotation with an appearance is shown as viewers show it; a
  // popup only opens over its parent on demand.
  if (subtype && !subtype->NameEquals("Popup") && dictionary->GetValue("AP")) {
    // Here only Hidden and NoView hide, along with /OC; Invisible is not tested.
    if (HasFlags(*dictionary, kHidden | kNoView) || HiddenByOptionalContent(document_, dictionary)) return;
    visit(*dictionary, std::string());
    return;
  }
  // An annotation that is neither a widget nor has an appearance is treated as a field node. Its
  // /Kids are visited with its own /V passed on only when that is a name, and the value this call
  // received is not carried further.
  TovPDArray* kids = AsArray(dictionary->GetValue("Kids"));
  if (!kids) return;
  const TovPDBaseObject* value = dictionary->GetValue("V");
  const std::string kidValue = value && value->IsName() ? ValueText(value) : std::string();
  for (int32_t i = 0; i < kids->GetCount(); ++i) VisitAnnotation(kids->GetItem(i), kidValue, visit, depth + 1);
}

// Searches only the top-level fields and their direct kids; a matching kid takes its parent
// field's /V. Returns empty when nothing matches.
std::string TovPDPage::GetFieldValue(int32_t annotationNumber) {
  TovPDCatalog* catalog = document_ ? document_->GetCatalog() : nullptr;
  TovPDDictionary* form = catalog ? AsDictionary(catalog->GetAcroForm()) : nullptr;
  TovPDArray* fields = form ? AsArray(form->GetValue("Fields")) : nullptr;
  for (int32_t i = 0; fields && i < fields->GetCount(); ++i) {
    TovPDDictionary* field = AsDictionary(fields->GetItem(i));
    if (!field) continue;
    if (field->GetObjectNumber() == annotationNumber) return ValueText(field->GetValue("V"));
    TovPDArray* kids = AsArray(field->GetValue("Kids"));
    for (int32_t k = 0; kids && k < kids->GetCount(); ++k) {
      const TovPDBaseObject* kid = kids->GetItem(k);
      if (kid && kid->GetObjectNumber() == annotationNumber) return ValueText(field->GetValue("V"));
    }
  }
  return "";
}

void TovPDPage::Update() {
  // Marks the page modified and copies inherited attributes into it so it stands alone, then
  // updates its resources.
  TovPDElement::Update();
  TovPDDictionary* dictionary = GetDictionary();
  if (!dictionary) return;
  dictionary->SetModified(true);
  TakeInheritedAttributes(*dictionary);
  if (TovPDResource* resources = GetResources()) resources->Update();
  const TovPDBaseObject* root = pageTree_ ? pageTree_->GetObject() : nullptr;
  // A direct root has no object number to refer to, so /Parent is left as it was.
  if (root && root->IsIndirect()) {
    dictionary->SetValue("Parent",
                         std::make_unique<TovPDIndirectRef>(root->GetObjectNumber(), root->GetGenerationNumber()));
  }
}

void TovPDPage::TakeInheritedAttributes(TovPDDictionary& dictionary) {
  auto takeBox = [&](const char* key, const TovPDRect* box) {
    // Fills only an absent or null entry, and only when a box, own or inherited, exists.
    if (!IsAbsent(dictionary.GetValue(key)) || !box) return;
    auto array = std::make_unique<TovPDArray>(dictionary.GetDocument());
    for (double value : {box->GetLeft(), box->GetBottom(), box->GetRight(), box->GetTop()}) {
      array->Add(std::make_unique<TovPDReal>(value));
    }
    dictionary.SetValue(key, std::move(array));
  };
  takeBox("MediaBox", GetMediaBox());
  takeBox("CropBox", GetCropBox());
  // Written only when the effective rotation is nonzero, since 0 is the default.
  if (IsAbsent(dictionary.GetValue("Rotate")) && GetRotate() != 0) {
    dictionary.SetValue("Rotate", std::make_unique<TovPDInteger>(GetRotate()));
  }
  // Any raw /Resources entry, even one that is not a dictionary, stops the copy. Otherwise
  // inherited resources are added by reference when indirect, and as a clone when not.
  const TovPDResource* resources = dictionary.GetRawValue("Resources") ? nullptr : GetResources();
  const TovPDBaseObject* inherited = resources ? resources->GetObject() : nullptr;
  if (!inherited) return;
  dictionary.AddValue("Resources", inherited->IsIndirect() ? std::make_unique<TovPDIndirectRef>(
                                                                 inherited->GetObjectNumber(),
                                                                 inherited->GetGenerationNumber())
                                                           : inherited->Clone());
}

void TovPDPage::ReleaseCaches() {
  // Drops every cache, including the inherited record, so later calls see only the page's own
  // entries until SetInheritedProperty is called again.
  mediaBox_.reset();
  cropBox_.reset();
  resources_.reset();
  geometryBox_.reset();
  mediaGeometryBox_.reset();
  annotationNumbers_.clear();
  inherited_.reset();
}

}  // namespace orv
