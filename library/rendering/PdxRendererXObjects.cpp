// Form and image XObjects, inline images and annotation appearances.
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "AffineMatrix.h"
#include "Bitmap.h"
#include "Limits.h"
#include "PdxRenderer.h"

namespace orv::pdx {

namespace {

// A form's /Matrix when it is six numbers.
std::optional<TPdxMatrix> FormMatrix(TPDFObject* entry) {
  auto* matrix = PdxCast<TPDFArray>(entry);
  if (!matrix || matrix->GetCount() != 6 || !matrix->IsAllNumeric()) return std::nullopt;
  TPdxMatrix m;
  for (int32_t i = 0; i < 6; ++i) m[static_cast<size_t>(i)] = PdxCast<TPDFNumeric>(matrix->GetItem(i))->GetValue();
  return m;
}

// The box around the four corners of box mapped by m.
TPdxBox TransformedBox(const TPdxMatrix& m, const TPdxBox& box) {
  TPdxBox out{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const TPdxPoint corner : {TPdxPoint{box.Llx, box.Lly}, TPdxPoint{box.Urx, box.Lly}, TPdxPoint{box.Llx, box.Ury},
                                 TPdxPoint{box.Urx, box.Ury}}) {
    const TPdxPoint p = MatrixTransformPoint(m, corner);
    out = {std::min(out.Llx, p.X), std::min(out.Lly, p.Y), std::max(out.Urx, p.X), std::max(out.Ury, p.Y)};
  }
  return out;
}

}  // namespace

void TPDFRenderer::ConcatOrPrepend(const TPdxMatrix& m) {
  device_->ConcatUserMatrix(m);
  if (device_->KeepsUserSpace()) return;
  PrependMatrix(m);
  run_->State.Matrix = matrix_;
}

bool TPDFRenderer::EnterNested(const TPDFObject* object) {
  if (nested_.count(object)) return false;
  if (static_cast<int>(nested_.size()) >= limits::kMaxXObjectDepth) {
    throw std::runtime_error("Forms and appearances nested too deeply");
  }
  nested_.insert(object);
  return true;
}

void TPDFRenderer::LeaveNested(const TPDFObject* object) { nested_.erase(object); }

void TPDFRenderer::DoXObject(const std::string& name) {
  if (!run_->Visible || !run_->Resources) return;
  SaveGraphicsState();
  TPDFObject* entry = name.starts_with('/') ? NamedResource("XObject", name) : nullptr;
  auto* reference = PdxCast<TPDFIndRef>(entry);
  // The image's name in the PostScript: its reference with dots for blanks.
  std::string identifier = reference ? reference->ToText() : std::string();
  std::replace(identifier.begin(), identifier.end(), ' ', '.');
  auto* stream = PdxCast<TPDFStream>(ResolveObject(entry));
  if (stream && stream->Dictionary && !optionalContent_.Hidden(ResolvedEntry(stream->Dictionary, "OC"))) {
    auto* subtype = PdxCast<TPDFName>(ResolvedEntry(stream->Dictionary, "Subtype"));
    if (subtype && subtype->Value == "Form") DrawForm(*stream, reference);
    if (subtype && subtype->Value == "Image" && device_->ImageUse() != TPdxImageUse::Ignore)
      DrawImageXObject(*stream, reference, identifier);
  }
  RestoreGraphicsState(true);
}

void TPDFRenderer::DrawForm(TPDFStream& form, TPDFIndRef* reference) {
  if (!EnterNested(&form)) return;
  if (const auto matrix = FormMatrix(ResolvedEntry(form.Dictionary, "Matrix"))) ConcatOrPrepend(*matrix);
  FallbackResources = run_->Resources;
  SaveGraphicsState();
  EnterGroup(*form.Dictionary);
  inheritState_ = true;
  inheritedState_ = std::make_unique<TPDFGraphicsState>(run_->State);
  TPdxBox box;
  if (ReadBox(ResolvedEntry(form.Dictionary, "BBox"), false, box)) ClipToBox(box.Llx, box.Lly, box.Urx, box.Ury);
  struct TLeave {
    TPDFRenderer& r;
    const TPDFObject* form;
    ~TLeave() { r.LeaveNested(form); }
  } leave{*this, &form};
  RunContent(*canvas_, &form, nullptr, reference);
  RestoreGraphicsState(true);
}

// A decoder for a drawing output, or for a device that takes bitmaps, gets
// the device size of the unit square, so that a picture larger than its place
// is reduced while it is read.
std::unique_ptr<TPDFImageDecoder> TPDFRenderer::NewImageDecoder() {
  auto decoder = std::make_unique<TPDFImageDecoder>();
  decoder->EncodedOutput = device_->ImageUse() == TPdxImageUse::Encoded;
  decoder->BitmapOutput = device_->ImageUse() == TPdxImageUse::Bitmap;
  if (!decoder->EncodedOutput) {
    decoder->TargetWidth = UnitSquareSide(0);
    decoder->TargetHeight = UnitSquareSide(2);
  }
  decoder->OnLookupObject = [this](TPDFObject* object) { return ResolveObject(object); };
  decoder->OnBeforeStreamRead = OnBeforeStreamRead;
  decoder->OnAfterStreamRead = OnAfterStreamRead;
  ConnectImageDecoder(*decoder, colorManager_, decoder->OnLookupObject);
  return decoder;
}

// The cache is emptied as a whole when it holds too much.
void TPDFRenderer::TrimImageCache() {
  if (imageCacheBytes_ <= limits::kMaxImageCacheBytes) return;
  imageCache_.clear();
  imageCacheBytes_ = 0;
}

void TPDFRenderer::AddToImageList(const TPDFImageDecoder& decoder) {
  TPDFImageListItem item;
  item.Kind = decoder.EncodedKind == TPDFEncodedKind::Tiff   ? TPDFImageListKind::Tiff
              : decoder.EncodedKind == TPDFEncodedKind::Jpeg ? TPDFImageListKind::Jpeg
                                                             : TPDFImageListKind::PngOrBmp;
  item.Data = decoder.GetImageData();
  item.Width = decoder.Width;
  item.Height = decoder.Height;
  auto corner = [this](double x, double y) {
    const TPdxPoint p = TransformPoint({x, y});
    return TPDFListPoint{p.X, p.Y};
  };
  item.TopLeft = corner(0, 1);
  item.TopRight = corner(1, 1);
  item.BottomRight = corner(1, 0);
  item.BottomLeft = corner(0, 0);
  AddImageListItem(ImageList, std::move(item));
}

// The current matrix onto output pixels: a device in user space holds the
// content's matrices, which the page's resolution scales.
TPdxMatrix TPDFRenderer::PixelMatrix() const {
  if (!device_->KeepsUserSpace()) return matrix_;
  const double scale = DPI / 72;
  return Compose(Compose(matrix_, device_->UserMatrix()), {scale, 0, 0, scale, 0, 0});
}

// The device length of one side of the unit square, in whole pixels within
// what a picture may have.
int64_t TPDFRenderer::UnitSquareSide(int first) const {
  const TPdxMatrix m = PixelMatrix();
  const double side = std::ceil(std::hypot(m[first], m[first + 1]));
  return static_cast<int64_t>(std::clamp(side, 1.0, double{limits::kMaxImageSide}));
}

std::unique_ptr<TPDFImageDecoder> TPDFRenderer::DecodeImage(TPDFStream& image, TPDFIndRef* reference) {
  auto decoder = NewImageDecoder();
  if (OnBeforeStreamRead) OnBeforeStreamRead(&image, reference);
  decoder->LoadFromObject(&image);
  if (OnAfterStreamRead) OnAfterStreamRead(&image, reference);
  pagePicturePixels_ += decoder->HeldPixels;
  if (pagePicturePixels_ > limits::kMaxPagePictureHeldPixels)
    throw std::runtime_error("Pictures of the page above the pixel budget");
  return decoder;
}

// A referenced image is decoded once a rendering, with its mask, and decoded
// anew only to be drawn larger than it was reduced for; one without a
// reference is decoded for this use only.
void TPDFRenderer::DrawImageXObject(TPDFStream& image, TPDFIndRef* reference, const std::string& identifier) {
  const int64_t key = reference ? (int64_t{reference->RefNumber} << 32) + reference->RefGeneration : 0;
  TPDFImageDecoder* decoder = nullptr;
  std::unique_ptr<TPDFImageDecoder> once;
  const auto found = reference ? imageCache_.find(key) : imageCache_.end();
  if (found != imageCache_.end()) decoder = found->second.get();
  // Sides measured as the decoder's target was, so a place past the largest
  // side does not read as larger at every draw.
  const bool larger = decoder && decoder->TargetWidth > 0 &&
                      (UnitSquareSide(0) > decoder->TargetWidth || UnitSquareSide(2) > decoder->TargetHeight);
  if (!decoder || larger) {
    if (larger) {
      imageCacheBytes_ -= decoder->GetImageDataSize();
      imageCache_.erase(found);
    }
    once = DecodeImage(image, reference);
    decoder = once.get();
  }
  const TPdxImageUse use = device_->ImageUse();
  if (use == TPdxImageUse::Encoded) AddToImageList(*decoder);
  else if (use == TPdxImageUse::Bitmap) WriteImageToDevice(*decoder, identifier);
  else DrawPicture(*decoder);
  if (once && reference) {
    TrimImageCache();
    imageCacheBytes_ += once->GetImageDataSize();
    imageCache_[key] = std::move(once);
  }
}

// Inline images are decoded for one use; one in hidden content is only read
// past. A colour space by name comes from the resources.
void TPDFRenderer::DrawInlineImage() {
  TPDFInlineImage record;
  const size_t start = run_->Position;
  // A /CS name is looked up in the run's resources (a Type 3 glyph's are its font's).
  const TPDFInlineImageContext context{[this](TPDFObject* object) { return ResolveObject(object); }, run_->Resources};
  if (!ParseInlineImage(run_->Text, run_->Position, record, context) || !structure_ || !run_->Visible) return;
  // The text and image-list outputs have no picture to draw on.
  const TPdxImageUse use = device_->ImageUse();
  if (use == TPdxImageUse::Ignore || use == TPdxImageUse::Encoded) return;
  std::unique_ptr<TPDFImageDecoder> decoder = NewImageDecoder();
  decoder->LoadFromInlineImage(record, *structure_);
  if (use == TPdxImageUse::Bitmap) WriteImageToDevice(*decoder, InlineImageName(start));
  else DrawPicture(*decoder);
}

// A stencil paints as an area does: a pattern's colour at the pattern's
// opacity, nothing for a pattern that paints no area.
void TPDFRenderer::DrawPicture(TPDFImageDecoder& decoder) {
  const TPDFColorPaint& paint = run_->State.FillPaint;
  const bool stencil = decoder.MaskKind == TPDFMaskKind::Stencil;
  if (stencil && paint.SparesAreas) return;
  ApplyPictureStyle();
  if (stencil) canvas_->SetFillOpacity(run_->State.FillOpacity * PaintOpacity(paint));
  decoder.DrawToCanvas(*canvas_, matrix_, static_cast<int32_t>(run_->State.FillColor));
}

// Read positions repeat across forms and glyph procedures; the source text
// does not, but for the same picture drawn again, whose data is then written
// once.
std::string TPDFRenderer::InlineImageName(size_t start) {
  const std::string_view source = std::string_view(run_->Text).substr(start, run_->Position - start);
  const auto named = inlineImageNames_.try_emplace({run_->Resources, std::string(source)}, inlineImageNames_.size());
  return "Inline" + std::to_string(named.first->second);
}

// A device that takes bitmaps gets the picture, drawn into the unit square
// of the matrices handed over so far. A decoder without a picture draws
// nothing. The name carries the size, as one image reduced for two places
// has two pictures.
void TPDFRenderer::WriteImageToDevice(const TPDFImageDecoder& decoder, const std::string& image) {
  if (!decoder.Ready || !decoder.Bitmap || decoder.Bitmap->Width <= 0 || decoder.Bitmap->Height <= 0) return;
  const std::string identifier =
      image + "." + std::to_string(decoder.Bitmap->Width) + "x" + std::to_string(decoder.Bitmap->Height);
  if (decoder.MaskKind == TPDFMaskKind::Stencil) return WriteStencilToDevice(decoder, identifier);
  const TBitmap picture = BitmapOf(ToBgr(*decoder.Bitmap));
  std::optional<TBitmap> mask;
  if (decoder.MaskBitmap && decoder.MaskBitmap->Width > 0 && decoder.MaskBitmap->Height > 0)
    mask = BitmapOf(*decoder.MaskBitmap);
  device_->DrawUserImage(picture, mask ? &*mask : nullptr, identifier);
}

// A stencil paints the fill colour where its bits are set: one pixel of the
// colour shown through the bits as a mask. Each name's data is written
// once, so the name carries the colour.
void TPDFRenderer::WriteStencilToDevice(const TPDFImageDecoder& decoder, const std::string& identifier) {
  if (run_->State.FillPaint.SparesAreas) return;
  const TPDFPackedColor color = run_->State.FillColor;
  TBitmap paint(1, 1);
  paint.FillRect(0, 0, 1, 1, static_cast<TColor>(color));
  TBitmap bits = BitmapOf(ToBgr(*decoder.Bitmap));
  device_->DrawUserImage(paint, &bits, identifier + "." + std::to_string(color));
}

bool TPDFRenderer::FindAppearance(TPDFDictionary* annotation, TPDFStream*& stream, TPDFIndRef*& reference) {
  auto* appearances = PdxCast<TPDFDictionary>(ResolvedEntry(annotation, "AP"));
  TPDFObject* normal = appearances ? appearances->GetValue("N") : nullptr;
  reference = PdxCast<TPDFIndRef>(normal);
  TPDFObject* resolved = ResolveObject(normal);
  if (auto* states = PdxCast<TPDFDictionary>(resolved)) {
    TPDFObject* state = annotation->GetValue("AS");
    reference = PdxCast<TPDFIndRef>(state);
    if (auto* stateName = PdxCast<TPDFName>(state)) reference = PdxCast<TPDFIndRef>(states->GetValue(stateName->Value));
    resolved = ResolveObject(reference);
  }
  stream = reference ? PdxCast<TPDFStream>(resolved) : nullptr;
  return stream && stream->Dictionary;
}

void TPDFRenderer::DrawAnnotation(TPDFDictionary* annotation) {
  TPdxBox rect, bbox;
  if (!ReadBox(ResolvedEntry(annotation, "Rect"), true, rect)) return;
  TPDFStream* appearance = nullptr;
  TPDFIndRef* reference = nullptr;
  if (!FindAppearance(annotation, appearance, reference)) return;
  if (!ReadBox(ResolvedEntry(appearance->Dictionary, "BBox"), true, bbox)) return;
  if (!EnterNested(appearance)) return;
  SaveGraphicsState();
  ClipToBox(rect.Llx, rect.Lly, rect.Urx, rect.Ury);
  // ISO 32000-1 12.5.5: the box as the appearance's matrix maps it is what
  // is fitted to the rectangle; the content is drawn through both.
  const std::optional<TPdxMatrix> formMatrix = FormMatrix(ResolvedEntry(appearance->Dictionary, "Matrix"));
  if (formMatrix) bbox = TransformedBox(*formMatrix, bbox);
  const double sx = bbox.Urx == bbox.Llx ? 1 : (rect.Urx - rect.Llx) / (bbox.Urx - bbox.Llx);
  const double sy = bbox.Ury == bbox.Lly ? 1 : (rect.Ury - rect.Lly) / (bbox.Ury - bbox.Lly);
  struct TPutBack {
    TPDFRenderer& r;
    TPdxMatrix matrix;
    const TPDFObject* appearance;
    ~TPutBack() {
      r.matrix_ = matrix;
      r.LeaveNested(appearance);
    }
  } putBack{*this, matrix_, appearance};
  ConcatOrPrepend({sx, 0, 0, sy, rect.Llx - bbox.Llx * sx, rect.Lly - bbox.Lly * sy});
  if (formMatrix) ConcatOrPrepend(*formMatrix);
  FallbackResources = run_->Resources;
  RunContent(*canvas_, appearance, nullptr, reference);
  matrix_ = putBack.matrix;
  RestoreGraphicsState(true);
}

}  // namespace orv::pdx
