/*
 * Reads a PDF image XObject's dictionary lazily. Width, height, depth, colour space, masks and
 * colour map are cached on first request. SaveToStream and DecodePicture choose the output:
 * unmasked DCT data whose frame matches the claimed size is passed on as JPEG, one-bit grey images
 * become PBM or packed one-bit bitmaps, and other data goes through PlainBitmap or the JBIG2/JPX
 * paths. Masks are TovPDImage objects that point back to the picture they mask, so a chain of
 * masks can be walked to find cycles. Row paths read samples through TovPDImageStream one row at a
 * time, top to bottom.
 */
#include "PDImage.h"

#include <algorithm>
#include <array>
#include <vector>

#include "Bitmap.h"
#include "CheckedMath.h"
#include "DCTStream.h"
#include "JBIG2Decode.h"
#include "JBIG2Stream.h"
#include "JpegImage.h"
#include "Limits.h"
#include "PDArray.h"
#include "PDBoolean.h"
#include "PDColorSpace.h"
#include "PDDictionary.h"
#include "PDForm.h"
#include "PDImageColorMap.h"
#include "PDImageStream.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDPage.h"
#include "PDResource.h"
#include "PDState.h"
#include "PDStream.h"
#include "PDValues.h"
#include "Streams.h"

namespace orv {

namespace {

constexpr uint8_t kOpaque = 255;
constexpr TovPDColor kWhite{65535, 65535, 65535};

// Rows of a source of srcHeight rows for a target of dstHeight rows, nearest
// row; targets are asked for top to bottom.
class TScaledRows {
 public:
  TScaledRows(TovPDImageStream& rows, int32_t srcHeight, int32_t dstHeight)
      : rows_(rows), srcHeight_(srcHeight), dstHeight_(dstHeight) {}
  std::span<const uint8_t> Row(int32_t y) {
    // Nearest row by integer floor. For 100 source rows into 40 targets, target 3 reads row
    // 3*100/40 = 7. Rows are skipped by reading them, and never reread, so y must not decrease
    // between calls.
    const int64_t wanted = int64_t{y} * srcHeight_ / dstHeight_;
    while (current_ < wanted) {
      row_ = rows_.ReadRow();
      ++current_;
    }
    return row_;
  }

 private:
  TovPDImageStream& rows_;
  int32_t srcHeight_;
  int32_t dstHeight_;
  // -1 means no row has been read, so Row(0) reads exactly one row.
  int64_t current_ = -1;
  std::span<const uint8_t> row_;
};

// Floor of x*to/from, done in 64 bits. For example, x 5 on a side of 10 scaled to 4 gives 2.
int32_t Scaled(int32_t x, int32_t from, int32_t to) { return static_cast<int32_t>(int64_t{x} * to / from); }

// Bytes go in blue, green, red order. bytesPerPixel is 3 on 24-bit lines and 4 on 32-bit ones,
// where the caller writes the alpha byte.
void SetBGR(std::span<uint8_t> line, int32_t x, const TovPDColor& rgb, int32_t bytesPerPixel) {
  const size_t at = static_cast<size_t>(x) * static_cast<size_t>(bytesPerPixel);
  line[at] = TovPDImageColorMap::ToByte(rgb[2]);
  line[at + 1] = TovPDImageColorMap::ToByte(rgb[1]);
  line[at + 2] = TovPDImageColorMap::ToByte(rgb[0]);
}

// The grey byte of every sample value of a one-component image, each looked
// up once instead of once a pixel.
std::array<uint8_t, 256> GrayBytes(const TovPDImageColorMap& map) {
  std::array<uint8_t, 256> bytes{};
  for (size_t value = 0; value < bytes.size(); ++value) {
    const auto sample = static_cast<uint8_t>(value);
    bytes[value] = TovPDImageColorMap::ToByte(map.GetGray({&sample, 1}, 0));
  }
  return bytes;
}

// Likewise the colour of every sample value, as the bitmap holds it.
std::vector<TColor> SampleColors(const TovPDImageColorMap& map) {
  std::vector<TColor> colors(256);
  for (size_t value = 0; value < colors.size(); ++value) {
    const auto sample = static_cast<uint8_t>(value);
    const TovPDColor rgb = map.GetRGB({&sample, 1}, 0);
    // Red sits in the low byte, green in bits 8..15 and blue in bits 16..23, the same packing
    // GrayColor uses.
    colors[value] = TovPDImageColorMap::ToByte(rgb[0]) | TovPDImageColorMap::ToByte(rgb[1]) << 8 |
                    TovPDImageColorMap::ToByte(rgb[2]) << 16;
  }
  return colors;
}

TColor GrayColor(uint8_t level) { return level | (level << 8) | (level << 16); }

std::vector<TColor> GrayRamp() {
  std::vector<TColor> palette(256);
  for (int32_t i = 0; i < 256; ++i) palette[i] = GrayColor(static_cast<uint8_t>(i));
  return palette;
}

// A one-bit bitmap whose index 1 marks the pixels paints answers for, asked
// row by row from the top.
template <typename TPaints>
std::unique_ptr<TBitmap> SampledPaint(int32_t width, int32_t height, TPaints paints) {
  // The zero fill leaves every pixel at index 0, so only the painted pixels need setting.
  auto bitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf1bit, TBitmapFill::Zero);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (paints(x, y)) bitmap->SetPixelIndex(x, y, 1);
    }
  }
  return bitmap;
}

// The bitmap goes as soon as its file is made: a scan is held twice at most.
void WriteBitmap(TMemoryStream& stream, std::unique_ptr<TBitmap> bitmap) {
  TRawBytes bytes = bitmap->SaveToRawBytes();
  bitmap.reset();
  stream.Assign(std::move(bytes));
}

std::vector<uint8_t> ReadAll(TovStream& source) {
  std::vector<uint8_t> bytes;
  uint8_t buffer[4096];
  source.Reset();
  for (int32_t got; (got = source.ReadBuffer(buffer, sizeof buffer)) > 0;) {
    // Reading stops before the bytes would pass limits::kDecodeCap. A longer source comes back cut
    // short rather than failing.
    if (bytes.size() + static_cast<size_t>(got) > limits::kDecodeCap) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

}  // namespace

TovPDImage::TovPDImage(TovPDDocument* document, TovPDBaseObject* object, TovPDElement* owner)
    : TovPDXObject(object, document, owner, TovPDXObjectKind::Image) {}

// masked_ is the picture this mask belongs to; MayDecodeMask follows it upward.
TovPDImage::TovPDImage(const TovPDImage& picture, TovPDBaseObject* object)
    : TovPDXObject(object, picture.document_, picture.owner_, TovPDXObjectKind::Image), masked_(&picture) {}

TovPDImage::~TovPDImage() = default;

TovPDDictionary* TovPDImage::Dictionary() const {
  return object_ && object_->IsStream() ? static_cast<TovPDStream*>(object_)->GetDictionary() : nullptr;
}

TovPDBaseObject* TovPDImage::Entry(const char* key, const char* abbreviation) const {
  TovPDDictionary* dictionary = Dictionary();
  if (!dictionary) return nullptr;
  TovPDBaseObject* entry = dictionary->GetValue(key);
  // The full key is tried first, then its abbreviation, both in the same dictionary.
  return entry ? entry : dictionary->GetValue(abbreviation);
}

bool TovPDImage::ReadInteger(const char* key, const char* abbreviation, int32_t& value) const {
  TovPDBaseObject* entry = Entry(key, abbreviation);
  if (!entry || !entry->IsInteger()) return false;
  value = static_cast<TovPDInteger*>(entry)->GetValue();
  return true;
}

TovStream* TovPDImage::Data() const {
  return object_ && object_->IsStream() ? static_cast<TovPDStream*>(object_)->GetStream().get() : nullptr;
}

int32_t TovPDImage::GetWidth() {
  // A missing dictionary answers -1 without caching. A dictionary with no integer Width caches 0,
  // which IsDrawable and GetSampleBytes reject.
  if (width_ < 0) {
    if (!Dictionary()) return -1;
    width_ = 0;
    ReadInteger("Width", "W", width_);
  }
  return width_;
}

int32_t TovPDImage::GetHeight() {
  if (height_ < 0) ReadInteger("Height", "H", height_);
  return height_;
}

bool TovPDImage::IsImageMask() {
  if (imageMaskRead_ < 0) {
    imageMaskRead_ = 0;
    TovPDBaseObject* entry = Entry("ImageMask", "IM");
    // The entry is true only when it is a boolean true. Anything else, once read, counts as false.
    imageMask_ = entry && entry->IsBoolean() && static_cast<TovPDBoolean*>(entry)->GetValue();
  }
  return imageMask_;
}

int32_t TovPDImage::GetBitsPerComponent() {
  if (bits_ < 0 && Dictionary()) {
    TovPDBaseObject* entry = Entry("BitsPerComponent", "BPC");
    // An image mask with no BitsPerComponent gets 1. A non-integer entry leaves bits_ unchanged,
    // so the lookup repeats on the next call.
    if (!entry && IsImageMask()) bits_ = 1;
    else if (entry && entry->IsInteger()) bits_ = static_cast<TovPDInteger*>(entry)->GetValue();
  }
  return bits_;
}

TovPDColorSpace* TovPDImage::GetColorSpace() {
  // The space is created once from the entry. If that yields nothing and the entry is a name, it
  // is looked up in the owner's resources on every call.
  TovPDBaseObject* value = Entry("ColorSpace", "CS");
  if (!colorSpaceRead_) {
    colorSpaceRead_ = true;
    if (value) colorSpace_ = TovPDColorSpace::CreateColorSpace(value, "", 0, document_);
  }
  if (colorSpace_) return colorSpace_.get();
  return value && value->IsName() ? ResourceColorSpace(value) : nullptr;
}

TovPDColorSpace* TovPDImage::ResourceColorSpace(TovPDBaseObject* value) const {
  // The owner may be the resources themselves, a page or a form. A page or form owner replaces the
  // first guess with its own resources.
  TovPDResource* resources = dynamic_cast<TovPDResource*>(owner_);
  if (auto* page = dynamic_cast<TovPDPage*>(owner_)) resources = page->GetResources();
  if (auto* form = dynamic_cast<TovPDForm*>(owner_)) resources = form->GetResources();
  return resources ? resources->GetColorSpace(static_cast<TovPDName*>(value)->GetValue()) : nullptr;
}

int32_t TovPDImage::ComponentCount() {
  TovPDColorSpace* space = GetColorSpace();
  // With no colour space (an image mask, for one), the image counts as one component.
  return space ? space->GetComponentCount() : 1;
}

std::optional<uint64_t> TovPDImage::GetSampleBytes() {
  const int32_t width = GetWidth(), height = GetHeight(), bits = GetBitsPerComponent();
  if (width <= 0 || height <= 0 || bits <= 0) return std::nullopt;
  const bool mask = IsImageMask();
  if (!mask && !GetColorSpace()) return std::nullopt;
  // Bits per row are rounded up to bytes, then multiplied by the height. For example, 10 RGB
  // pixels at 8 bits give 240 bits, which is 30 bytes a row. An overflow in either product gives
  // nullopt.
  const std::optional<uint64_t> rowBits = CheckedMul(width, mask ? 1 : ComponentCount(), bits);
  if (!rowBits) return std::nullopt;
  return CheckedMul((*rowBits + 7) / 8, static_cast<uint64_t>(height));
}

TovPDImageColorMap* TovPDImage::GetColorMap() {
  if (!colorMap_) {
    const int32_t bits = GetBitsPerComponent();
    // Only depths 1, 2, 4, 8 and 16 get a map. The map is built with at most 8 bits, so 16 reaches
    // it as 8.
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) return nullptr;
    colorMap_ = std::make_unique<TovPDImageColorMap>(std::min(bits, 8), GetColorSpace(), Entry("Decode", "D"));
  }
  return colorMap_.get();
}

bool TovPDImage::IsDrawable() {
  const int32_t width = GetWidth();
  const int32_t height = GetHeight();
  const int32_t components = ComponentCount();
  if (width <= 0 || height <= 0 || width > limits::kMaxImageSide || height > limits::kMaxImageSide) return false;
  if (components < 1 || components > limits::kMaxColorComponents) return false;
  // Checked product, so an overflow fails the test rather than wrapping.
  auto samples = CheckedMul(width, height, components);
  if (!samples || *samples > limits::kMaxImagePixels) return false;
  TovPDImageColorMap* map = GetColorMap();
  return map && map->IsValid() && Data();
}

bool TovPDImage::IsPlainGray() {
  TovPDColorSpace* space = GetColorSpace();
  if (!space) return true;
  const TovPDColorSpaceKind kind = space->GetKind();
  // Indexed and Separation spaces have one component, but their samples are not grey levels, so
  // they take the colour paths.
  return space->GetComponentCount() == 1 && kind != TovPDColorSpaceKind::Indexed &&
         kind != TovPDColorSpaceKind::Separation;
}

bool TovPDImage::ReadsSampleRows() {
  const TovStreamKind kind = GetStreamKind();
  return kind != TovStreamKind::JPX && kind != TovStreamKind::JBIG2;
}

TovStreamKind TovPDImage::GetStreamKind() {
  TovStream* data = Data();
  // A missing stream answers EndOfData.
  return data ? data->GetKind() : TovStreamKind::EndOfData;
}

// --- masks ---

void TovPDImage::ReadMask() {
  if (maskRead_) return;
  maskRead_ = true;
  TovPDBaseObject* mask = Entry("Mask", "Mask");
  if (!mask) return;
  if (mask->IsStream()) {
    // Decoded when the picture is, at the picture's size.
    if (MayDecodeMask(mask)) maskImage_ = std::make_unique<TovPDImage>(*this, mask);
    return;
  }
  auto ranges = NumbersOf(mask);
  // An array Mask is a colour key. Fewer than two numbers leave the image unkeyed.
  if (ranges && ranges->size() >= 2) colorKey_ = std::move(*ranges);
}

bool TovPDImage::MayDecodeMask(const TovPDBaseObject* mask) const {
  // A picture masked by itself, or masks naming each other, would decode
  // without end; such a mask is ignored and the picture drawn without it.
  int32_t depth = 0;
  for (const TovPDImage* picture = this; picture; picture = picture->masked_) {
    // Walks from this picture up through each masked_ link. Meeting the mask's own object, or
    // going deeper than limits::kMaxReferenceDepth, refuses the mask.
    if (picture->object_ == mask || ++depth > limits::kMaxReferenceDepth) return false;
  }
  return true;
}

TovPDImage* TovPDImage::GetMaskImage() {
  ReadMask();
  return maskImage_.get();
}

bool TovPDImage::IsColorKeyMasked() {
  ReadMask();
  return !colorKey_.empty();
}

TovPDImage* TovPDImage::GetSoftMask() {
  if (!softMaskRead_) {
    softMaskRead_ = true;
    TovPDBaseObject* value = Entry("SMask", "SMask");
    if (value && value->IsStream() && MayDecodeMask(value)) softMask_ = std::make_unique<TovPDImage>(*this, value);
  }
  return softMask_.get();
}

uint64_t TovPDImage::PixelsWithMasks() {
  // Each product of two 31-bit sides is below 2^62: three of them add up without overflow.
  const auto pixels = [](TovPDImage* image) {
    return image ? CheckedMul(std::max(image->GetWidth(), 0), std::max(image->GetHeight(), 0)).value_or(0) : 0;
  };
  // A missing mask adds 0, as does a negative side, which is taken as 0.
  return pixels(this) + pixels(GetMaskImage()) + pixels(GetSoftMask());
}

bool TovPDImage::IsMasked() { return GetMaskImage() || GetSoftMask() || IsColorKeyMasked(); }

// --- conversions ---

bool TovPDImage::MayCopyJpeg() {
  // A JPEG file has no transparency: a masked one is decoded and its masks applied.
  return GetStreamKind() == TovStreamKind::DCT && !inline_ && (GetBitsPerComponent() == 1 || ComponentCount() == 3) &&
         !IsMasked();
}

bool TovPDImage::SaveToStream(TMemoryStream& stream, bool allowJpeg, TovPDImageFormat& format) {
  // The JPEG copy is tried first. If CopyJpeg refuses, the image falls through to decoding.
  if (allowJpeg && MayCopyJpeg() && CopyJpeg(stream)) {
    format = TovPDImageFormat::JPEG;
    return true;
  }
  if (!IsDrawable()) return false;
  // One-bit grey images, image masks included, are written as PBM; masks are not applied on this
  // path.
  if (GetBitsPerComponent() == 1 && IsPlainGray()) {
    WritePBM(stream);
    format = TovPDImageFormat::PBM;
    return true;
  }
  WriteBitmap(stream, RGBBitmap());
  format = TovPDImageFormat::Bitmap;
  return true;
}

std::unique_ptr<TGraphic> TovPDImage::DecodePicture() {
  // Stencils get a palette picture. Other non-DCT data goes to MaskedPicture. DCT data is copied
  // when allowed; otherwise it is decoded, except that a one-bit grey DCT image gives nullptr.
  if (IsOneBitStencil()) return IsDrawable() ? StencilPicture() : nullptr;
  if (GetStreamKind() != TovStreamKind::DCT) return MaskedPicture();
  if (TMemoryStream stream; MayCopyJpeg() && CopyJpeg(stream)) {
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->LoadFromStream(stream);
    return jpeg;
  }
  if (!IsDrawable() || (GetBitsPerComponent() == 1 && IsPlainGray())) return nullptr;
  return PlainBitmap();
}

bool TovPDImage::CopyJpeg(TMemoryStream& stream) {
  // Both callers check MayCopyJpeg first, so Data() is a DCT filter here; its source supplies the
  // undecoded JPEG bytes.
  TovStream* source = static_cast<TovDCTStream*>(Data())->GetSource();
  if (!source) return false;
  const std::vector<uint8_t> bytes = ReadAll(*source);
  if (!FrameIsOwnSize(bytes)) return false;
  stream.SetSize(0);
  stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.SetPosition(0);
  return true;
}

// A JPEG passed on is drawn at its frame's size: one larger than the image
// claims would cost past what the page's picture budget counted, so such data
// is decoded at the image's size instead. A header the codec rejects stays
// for the JPEG's reader to refuse, as before.
bool TovPDImage::FrameIsOwnSize(std::span<const uint8_t> jpeg) {
  try {
    const TJpegHeader header = ReadJpegHeader(jpeg);
    // Both sides must match exactly; any difference sends the data to be decoded.
    return header.Width == GetWidth() && header.Height == GetHeight();
  } catch (const EDecodeError&) {
    return true;
  }
}

void TovPDImage::WritePBM(TMemoryStream& stream) {
  const int32_t width = GetWidth();
  const int32_t height = GetHeight();
  // P4 is binary PBM. The header is magic, width and height, split by \r.
  const std::string header = "P4\r" + std::to_string(width) + " " + std::to_string(height) + "\r";
  // PBM marks black with 1; the inversion follows whatever sample 0 decodes to.
  const uint8_t zero = 0;
  // Sample 0 decoding to grey 0 (black) means inversion. For example, with flip 0xFF a row byte
  // 0x0F is written as 0xF0.
  const uint8_t flip = GetColorMap()->GetGray({&zero, 1}, 0) == 0 ? 0xFF : 0x00;
  stream.SetSize(0);
  stream.Write(header.data(), static_cast<int32_t>(header.size()));
  const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  std::vector<uint8_t> packed(rowBytes);
  // Reading rowBytes samples of 8 bits, one component each, returns each packed row as whole
  // bytes.
  TovPDImageStream packedRows(Data(), static_cast<int32_t>(rowBytes), 1, 8);
  packedRows.Reset();
  for (int32_t y = 0; y < height; ++y) {
    std::span<const uint8_t> row = packedRows.ReadRow();
    for (size_t i = 0; i < rowBytes; ++i) packed[i] = row[i] ^ flip;
    stream.Write(packed.data(), static_cast<int32_t>(rowBytes));
  }
  stream.SetPosition(0);
}

bool TovPDImage::SaveAsBitmap(TMemoryStream& stream, bool skip) {
  if (skip) return false;
  std::unique_ptr<TBitmap> bitmap = MaskedPicture();
  if (!bitmap) return false;
  WriteBitmap(stream, std::move(bitmap));
  return true;
}

std::unique_ptr<TBitmap> TovPDImage::MaskedPicture() {
  const TovStreamKind kind = GetStreamKind();
  // JBIG2 is decoded without the IsDrawable check, since decoding sets the size from the page. JPX
  // and other data must pass IsDrawable first.
  if (kind == TovStreamKind::JBIG2) return JBIG2Bitmap();
  if (kind == TovStreamKind::JPX) return IsDrawable() ? JPXBitmap() : nullptr;
  return IsDrawable() ? PlainBitmap() : nullptr;
}

std::unique_ptr<TBitmap> TovPDImage::PlainBitmap() {
  // The order decides which mask wins. A one-bit grey image ignores masks, a colour key comes
  // before a Mask stream, and a Mask stream comes before SMask. A Mask stream that yields no
  // bitmap falls through to SMask or plain RGB.
  if (GetBitsPerComponent() == 1 && IsPlainGray()) return IsImageMask() ? ImageMaskBitmap() : GrayBitmap();
  if (IsColorKeyMasked()) return ColorKeyBitmap();
  if (GetMaskImage()) {
    if (std::unique_ptr<TBitmap> masked = MaskedBitmap()) return masked;
  }
  if (GetSoftMask()) return SoftMaskedBitmap();
  return RGBBitmap();
}

std::unique_ptr<TBitmap> TovPDImage::RGBBitmap() {
  const int32_t n = ComponentCount();
  const TovPDImageColorMap& map = *GetColorMap();
  TovPDImageStream rows(Data(), GetWidth(), n, GetBitsPerComponent());
  rows.Reset();
  if (n == 1) {
    // One component (grey, indexed, separation): the samples index a palette
    // of each value's colour, looked up once; a third of the bytes of RGB.
    auto bitmap = std::make_unique<TBitmap>(GetWidth(), GetHeight(), TPixelFormat::pf8bit, TBitmapFill::Zero);
    bitmap->SetPalette(SampleColors(map));
    for (int32_t y = 0; y < GetHeight(); ++y) {
      std::span<const uint8_t> row = rows.ReadRow();
      // Each sample byte is the pixel's index into the 256-entry palette.
      std::copy_n(row.begin(), GetWidth(), bitmap->ScanLine(y).begin());
    }
    return bitmap;
  }
  auto bitmap = std::make_unique<TBitmap>(GetWidth(), GetHeight(), TPixelFormat::pf24bit, TBitmapFill::Zero);
  for (int32_t y = 0; y < GetHeight(); ++y) {
    std::span<const uint8_t> row = rows.ReadRow();
    std::span<uint8_t> line = bitmap->ScanLine(y);
    // A pixel's samples start at x*n in the row.
    for (int32_t x = 0; x < GetWidth(); ++x) SetBGR(line, x, map.GetRGB(row, static_cast<size_t>(x) * n), 3);
  }
  return bitmap;
}

std::unique_ptr<TBitmap> TovPDImage::ImageMaskBitmap() {
  auto bitmap = std::make_unique<TBitmap>(GetWidth(), GetHeight(), TPixelFormat::pf32bit);
  bitmap->SetHasAlpha(true);
  TovPDColor fill{};
  // Without a graphics state the fill stays zero, which is black.
  if (state_) state_->GetFillRGB(fill);
  TovPDImageStream rows(Data(), GetWidth(), 1, 1);
  rows.Reset();
  const std::array<uint8_t, 256> grays = GrayBytes(*GetColorMap());
  for (int32_t y = 0; y < GetHeight(); ++y) {
    std::span<const uint8_t> row = rows.ReadRow();
    std::span<uint8_t> line = bitmap->ScanLine(y);
    for (int32_t x = 0; x < GetWidth(); ++x) {
      // A grey that is not zero is written fully transparent. A grey of zero takes the fill
      // colour, opaque.
      const uint8_t gray = grays[row[x]];
      if (gray != 0) {
        // Bytes widen to 16 bits by times 257; for example, 255 becomes 65535.
        const TovPDColor white{gray * 257, gray * 257, gray * 257};
        SetBGR(line, x, white, 4);
        line[4 * static_cast<size_t>(x) + 3] = 0;
      } else {
        SetBGR(line, x, fill, 4);
        line[4 * static_cast<size_t>(x) + 3] = kOpaque;
      }
    }
  }
  return bitmap;
}

bool TovPDImage::IsOneBitStencil() {
  const TovStreamKind kind = GetStreamKind();
  // DCT, JBIG2 and JPX data are excluded, since their rows are not plain packed bits.
  return kind != TovStreamKind::JBIG2 && kind != TovStreamKind::JPX && kind != TovStreamKind::DCT &&
         IsImageMask() && GetBitsPerComponent() == 1 && IsPlainGray();
}

std::unique_ptr<TBitmap> TovPDImage::StencilPicture() {
  // The colours of ImageMaskBitmap without its alpha, which only a masked
  // image reads: one bit a pixel instead of 32.
  TovPDColor fill{};
  if (state_) state_->GetFillRGB(fill);
  const std::array<uint8_t, 256> gray = GrayBytes(*GetColorMap());
  const auto color = [&](uint8_t sample) {
    if (gray[sample] != 0) return GrayColor(gray[sample]);
    return static_cast<TColor>(TovPDImageColorMap::ToByte(fill[0]) | TovPDImageColorMap::ToByte(fill[1]) << 8 |
                               TovPDImageColorMap::ToByte(fill[2]) << 16);
  };
  // Palette entries 0 and 1 are the colours of samples 0 and 1.
  return PackedBitmap({color(0), color(1)});
}

std::unique_ptr<TBitmap> TovPDImage::GrayBitmap() {
  const std::array<uint8_t, 256> gray = GrayBytes(*GetColorMap());
  return PackedBitmap({GrayColor(gray[0]), GrayColor(gray[1])});
}

std::unique_ptr<TBitmap> TovPDImage::PackedBitmap(std::vector<TColor> colors) {
  // One-bit samples: the packed rows are the bitmap's, the two values' colours its palette.
  auto bitmap = std::make_unique<TBitmap>(GetWidth(), GetHeight(), TPixelFormat::pf1bit);
  bitmap->SetPalette(std::move(colors));
  const size_t rowBytes = (static_cast<size_t>(GetWidth()) + 7) / 8;
  TovPDImageStream packedRows(Data(), static_cast<int32_t>(rowBytes), 1, 8);
  packedRows.Reset();
  for (int32_t y = 0; y < GetHeight(); ++y) {
    std::span<const uint8_t> row = packedRows.ReadRow();
    // Only rowBytes bytes per row are copied, so no partial last byte runs past the width.
    std::copy_n(row.begin(), rowBytes, bitmap->ScanLine(y).begin());
  }
  return bitmap;
}

std::unique_ptr<TBitmap> TovPDImage::ColorKeyBitmap() {
  const int32_t n = ComponentCount();
  const TovPDImageColorMap& map = *GetColorMap();
  const bool gray = IsPlainGray();
  auto bitmap = std::make_unique<TBitmap>(GetWidth(), GetHeight(), gray ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
  if (gray) bitmap->SetPalette(GrayRamp());
  // ISO 32000-1, 8.9.6.4: a pixel is masked (white) when every one of its
  // samples lies within its own pair of the key, a palette index as a whole;
  // a key without a pair for each component masks nothing. Samples are
  // compared whole, 16-bit ones too.
  const bool covers = colorKey_.size() >= 2 * static_cast<size_t>(n);
  TovPDImageStream rows(Data(), GetWidth(), n, GetBitsPerComponent());
  auto keyed = [&](size_t at) {
    for (size_t c = 0; covers && c < static_cast<size_t>(n); ++c) {
      // The sample is compared before any Decode mapping, at its full depth.
      const double sample = rows.WholeSample(at + c);
      if (sample < colorKey_[2 * c] || sample > colorKey_[2 * c + 1]) return false;
    }
    return covers;
  };
  rows.Reset();
  for (int32_t y = 0; y < GetHeight(); ++y) {
    std::span<const uint8_t> row = rows.ReadRow();
    std::span<uint8_t> line = bitmap->ScanLine(y);
    for (int32_t x = 0; x < GetWidth(); ++x) {
      const size_t at = static_cast<size_t>(x) * n;
      const bool masked = keyed(at);
      if (gray)
        line[x] = masked ? 255 : row[at];
      else
        SetBGR(line, x, masked ? kWhite : map.GetRGB(row, at), 3);
    }
  }
  return bitmap;
}

std::unique_ptr<TBitmap> TovPDImage::MaskedBitmap() {
  const int32_t width = GetWidth();
  const int32_t height = GetHeight();
  // The mask is sampled at this image's size, so a mask of other dimensions still lines up.
  const std::unique_ptr<TBitmap> painted = maskImage_->PaintedPixels(width, height);
  if (!painted) return nullptr;
  // What the mask leaves unpainted is clear (white under a reader that drops the alpha).
  auto bitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf32bit, TBitmapFill::Zero);
  bitmap->SetHasAlpha(true);
  const int32_t n = ComponentCount();
  TovPDImageStream rows(Data(), width, n, GetBitsPerComponent());
  rows.Reset();
  const TovPDImageColorMap& map = *GetColorMap();
  for (int32_t y = 0; y < height; ++y) {
    std::span<const uint8_t> row = rows.ReadRow();
    std::span<uint8_t> line = bitmap->ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      // Index 1 in the one-bit paint map means opaque colour; index 0 means white with alpha 0.
      const bool paints = painted->PixelIndex(x, y) != 0;
      SetBGR(line, x, paints ? map.GetRGB(row, static_cast<size_t>(x) * n) : kWhite, 4);
      line[4 * static_cast<size_t>(x) + 3] = paints ? kOpaque : 0;
    }
  }
  return bitmap;
}

std::unique_ptr<TBitmap> TovPDImage::PaintedPixels(int32_t width, int32_t height) {
  // A JBIG2 mask comes as its decoded page (bounded by the size it claims,
  // which the page's picture budget counted); other masks are read a row at
  // a time and sampled down as they are read, never held at their own size.
  if (GetStreamKind() == TovStreamKind::JBIG2) {
    const std::unique_ptr<TBitmap> page = JBIG2Bitmap();
    if (!page) return nullptr;
    return SampledPaint(width, height, [&](int32_t x, int32_t y) {
      // A black JBIG2 pixel paints. Both coordinates are scaled by nearest pixel from the page's
      // size.
      return page->Pixel(Scaled(x, width, page->Width()), Scaled(y, height, page->Height())) == clBlack;
    });
  }
  // Only row-read, drawable, one-component masks are sampled; anything else gives nullptr, and
  // PlainBitmap moves on.
  if (!ReadsSampleRows() || !IsDrawable() || ComponentCount() != 1) return nullptr;
  // A mask paints where its colour is black, as a stencil's 0 samples are.
  std::array<bool, 256> paints{};
  if (IsPlainGray()) {
    const std::array<uint8_t, 256> grays = GrayBytes(*GetColorMap());
    // Each of the 256 sample values is classed once: a grey of zero paints.
    for (size_t value = 0; value < paints.size(); ++value) paints[value] = grays[value] == 0;
  } else {
    const std::vector<TColor> colors = SampleColors(*GetColorMap());
    for (size_t value = 0; value < paints.size(); ++value) paints[value] = colors[value] == clBlack;
  }
  TovPDImageStream maskRows(Data(), GetWidth(), 1, GetBitsPerComponent());
  maskRows.Reset();
  TScaledRows rows(maskRows, GetHeight(), height);
  return SampledPaint(width, height, [&](int32_t x, int32_t y) {
    // The mask column is scaled from the target width; rows advance through TScaledRows, top to
    // bottom.
    return paints[rows.Row(y)[static_cast<size_t>(Scaled(x, width, GetWidth()))]];
  });
}

std::unique_ptr<TBitmap> TovPDImage::SoftMaskedBitmap() {
  TovPDImage& mask = *softMask_;
  // A soft mask that cannot be read is left out: the picture is drawn opaque.
  if (!mask.ReadsSampleRows() || !mask.IsDrawable() || mask.ComponentCount() != 1) return RGBBitmap();
  const int32_t n = ComponentCount();
  auto bitmap = std::make_unique<TBitmap>(GetWidth(), GetHeight(), TPixelFormat::pf32bit);
  bitmap->SetHasAlpha(true);
  TovPDImageStream rows(Data(), GetWidth(), n, GetBitsPerComponent());
  TovPDImageStream maskRows(mask.Data(), mask.GetWidth(), 1, mask.GetBitsPerComponent());
  rows.Reset();
  maskRows.Reset();
  // A soft mask may have its own size (ISO 32000-1, 11.6.5.3): sampled to the image's.
  TScaledRows alpha(maskRows, mask.GetHeight(), GetHeight());
  const TovPDImageColorMap& map = *GetColorMap();
  const TovPDImageColorMap& alphaMap = *mask.GetColorMap();
  for (int32_t y = 0; y < GetHeight(); ++y) {
    std::span<const uint8_t> row = rows.ReadRow();
    std::span<const uint8_t> alphaRow = alpha.Row(y);
    std::span<uint8_t> line = bitmap->ScanLine(y);
    for (int32_t x = 0; x < GetWidth(); ++x) {
      SetBGR(line, x, map.GetRGB(row, static_cast<size_t>(x) * n), 4);
      // Mask columns are scaled by nearest pixel. For example, with image width 200 and mask width
      // 50, x 130 reads mask sample 32.
      const size_t at = static_cast<size_t>(Scaled(x, GetWidth(), mask.GetWidth()));
      // Each alpha byte is the mask sample's grey after its own Decode mapping.
      line[4 * static_cast<size_t>(x) + 3] = TovPDImageColorMap::ToByte(alphaMap.GetGray(alphaRow, at));
    }
  }
  return bitmap;
}

std::unique_ptr<TBitmap> TovPDImage::JPXBitmap() {
  // JPX data is not decoded: the filter answers zeros, one RGB triple a pixel.
  auto bitmap = std::make_unique<TBitmap>(GetWidth(), GetHeight(), TPixelFormat::pf24bit);
  // Rows are read as three 8-bit components, whatever the dictionary claims.
  TovPDImageStream rows(Data(), GetWidth(), 3, 8);
  rows.Reset();
  for (int32_t y = 0; y < GetHeight(); ++y) {
    std::span<const uint8_t> row = rows.ReadRow();
    std::span<uint8_t> line = bitmap->ScanLine(y);
    for (int32_t x = 0; x < GetWidth(); ++x) {
      // Each RGB triple is reversed into the bitmap's BGR order.
      for (int32_t c = 0; c < 3; ++c) line[3 * static_cast<size_t>(x) + 2 - c] = row[3 * static_cast<size_t>(x) + c];
    }
  }
  return bitmap;
}

std::unique_ptr<TBitmap> TovPDImage::JBIG2Bitmap() {
  // Only reached when GetStreamKind returned JBIG2, so the cast matches the filter.
  auto& filter = static_cast<TovJBIG2Stream&>(*Data());
  if (!filter.GetSource()) return nullptr;
  const std::vector<uint8_t> page = ReadAll(*filter.GetSource());
  // Held within what the image claims, which the page's picture budget counted.
  TovJBIG2Decode decoder(limits::Jbig2HeldBytes(CheckedMul(GetWidth(), GetHeight()).value_or(UINT64_MAX)));
  std::optional<TovMonoBitmap> mono;
  if (filter.GetGlobals()) {
    const std::vector<uint8_t> globals = ReadAll(*filter.GetGlobals());
    mono = decoder.DecodeWithGlobals(page, globals, filter.GetPolarity());
  } else {
    mono = decoder.Decode(page, filter.GetPolarity());
  }
  // The decoded page must itself fit the side and pixel limits, whatever the dictionary claimed.
  if (!mono || mono->width <= 0 || mono->height <= 0 || mono->width > limits::kMaxImageSide ||
      mono->height > limits::kMaxImageSide ||
      CheckedMul(mono->width, mono->height).value_or(UINT64_MAX) > limits::kMaxPagePicturePixels) {
    return nullptr;
  }
  // The decoded page's size and depth replace the cached values, so later GetWidth and GetHeight
  // report the page.
  width_ = mono->width;
  height_ = mono->height;
  bits_ = 1;
  auto bitmap = std::make_unique<TBitmap>(width_, height_, TPixelFormat::pf1bit);
  bitmap->SetPalette({GrayColor(mono->palette[0]), GrayColor(mono->palette[1])});
  const size_t rowBytes = static_cast<size_t>(mono->rowBytes);
  for (int32_t y = 0; y < height_; ++y) {
    std::span<uint8_t> line = bitmap->ScanLine(y);
    const size_t start = static_cast<size_t>(y) * rowBytes;
    // The copy is held to one row, the line's length and what is left of mono->bits, so it never
    // reads past the decoded data.
    const size_t count = std::min({rowBytes, line.size(), mono->bits.size() - std::min(start, mono->bits.size())});
    std::copy_n(mono->bits.begin() + static_cast<std::ptrdiff_t>(start), count, line.begin());
  }
  return bitmap;
}

}  // namespace orv
