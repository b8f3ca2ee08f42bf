// The image decoder's colour work on finished bitmaps: the Lab, Separation,
// DeviceN and ICC post-conversions and the encoding of the result as PNG.
#include <algorithm>
#include <array>

#include "Bitmap.h"
#include "Limits.h"
#include "PdxImageDecoder.h"
#include "PdxPNG.h"
#include "PdxPicasso.h"
#include "Streams.h"

namespace orv::pdx {

namespace {

constexpr int kBgr = 3;
// What the decoder draws with: high quality, through GDI+.
const TGDIPlusSettings kDecoderSettings{L"", 1, 1, 1, 1};

// The colours of the 256 values of a pixel's first byte, the other values 0.
std::array<uint32_t, 256> FirstByteColors(TPDFImageSpaceConverter& converter) {
  std::array<uint32_t, 256> colors{};
  std::vector<double> values(static_cast<size_t>(std::max(1, converter.Components())), 0.0);
  for (size_t v = 0; v < colors.size(); ++v) {
    values[0] = static_cast<double>(v) / 255.0;
    colors[v] = converter.Color(values);
  }
  return colors;
}

void MapFirstByte(TPDFSampleBitmap& bitmap, TPDFImageSpaceConverter& converter) {
  bitmap = ToBgr(bitmap);
  const auto colors = FirstByteColors(converter);
  for (size_t at = 0; at + kBgr <= bitmap.Pixels.size(); at += kBgr)
    PutPackedColor(&bitmap.Pixels[at], colors[bitmap.Pixels[at]]);
}

TBitmap ToBitmap(const TPDFSampleBitmap& bgr) {
  TBitmap bitmap(static_cast<int>(bgr.Width), static_cast<int>(bgr.Height), TPixelFormat::pf24bit);
  for (int y = 0; y < bitmap.Height(); ++y)
    std::copy_n(bgr.Pixels.begin() + y * bgr.Stride, bgr.Stride, bitmap.ScanLine(y).begin());
  return bitmap;
}

}  // namespace

TPDFImageSpace TPDFImageDecoder::MakeSpaceConverter(TPDFImageSpace family, TPDFArray& array) {
  if (family == TPDFImageSpace::DeviceN) {
    // The colorant count sizes the rows even when nothing converts them.
    if (auto* names = PdxCast<TPDFArray>(LookupObject(array.GetItem(1))))
      sample_.Components = std::max(1, names->GetCount());
  }
  spaceConverter_ = makeSpaceConverter_ ? makeSpaceConverter_(family, array) : nullptr;
  unconvertible_ = makeSpaceConverter_ && !spaceConverter_;
  convertedSpace_ = spaceConverter_ ? family : TPDFImageSpace::None;
  sample_.Tint = spaceConverter_.get();
  return family;
}

void TPDFImageDecoder::PostConvert(TPDFSampleBitmap& bitmap) {
  if (!IccProfile.empty()) ApplyICCProfile(bitmap);
  if (sample_.Space == TPDFImageSpace::Lab ||
      (sample_.Space == TPDFImageSpace::Indexed && sample_.BaseSpace == TPDFImageSpace::Lab))
    ApplyLab(bitmap);
  if (sample_.Space == TPDFImageSpace::Separation) ApplySeparation(bitmap);
}

void TPDFImageDecoder::ApplyICCProfile(TPDFSampleBitmap& bitmap) {
  if (IccProfile.empty()) return;
  TPNGWriter writer(bitmap);
  writer.SetICCProfile(IccProfile);
  IccProfile.clear();  // applied once
  // Only an RGB profile applies to the finished bitmap: a CMYK one has
  // converted the samples, a grey one is not applied (its samples drew as
  // the alternate's).
  if (!writer.HasICCProfile() || bitmap.Width > limits::kMaxImageSide || bitmap.Height > limits::kMaxImageSide)
    return;
  TMemoryStream png(writer.SaveToString());
  TBitmap target = ToBitmap(ToBgr(bitmap));
  {
    TPDFPicasso canvas;
    canvas.UseGDIPlus(&target, kDecoderSettings);
    canvas.DrawImageStreamRect(png, true, 0, 0, target.Width(), target.Height());
  }
  bitmap = ToBgr(bitmap);
  for (int y = 0; y < target.Height(); ++y)
    std::copy_n(target.ScanLine(y).begin(), bitmap.Stride, bitmap.Pixels.begin() + y * bitmap.Stride);
}

void TPDFImageDecoder::ApplyLab(TPDFSampleBitmap& bitmap) {
  if (convertedSpace_ != TPDFImageSpace::Lab || spaceConverter_->Components() != kBgr) return;
  bitmap = ToBgr(bitmap);
  std::array<double, 3> lab{};
  for (size_t at = 0; at + kBgr <= bitmap.Pixels.size(); at += kBgr) {
    for (int c = 0; c < kBgr; ++c) lab[static_cast<size_t>(c)] = bitmap.Pixels[at + 2 - c] / 255.0;
    PutPackedColor(&bitmap.Pixels[at], spaceConverter_->Color(lab));
  }
}

void TPDFImageDecoder::ApplySeparation(TPDFSampleBitmap& bitmap) {
  if (convertedSpace_ == TPDFImageSpace::Separation && spaceConverter_) MapFirstByte(bitmap, *spaceConverter_);
}

void TPDFImageDecoder::ApplyDeviceN(TPDFSampleBitmap& bitmap) {
  if (convertedSpace_ == TPDFImageSpace::DeviceN && spaceConverter_) MapFirstByte(bitmap, *spaceConverter_);
}

// Only the canvas reads the file, at once: stored, not compressed.
void TPDFImageDecoder::EncodeAsPng() {
  Data.clear();
  TPNGWriter writer(*Bitmap);
  writer.SetEffort(TDeflateEffort::Stored);
  EncodedStream = std::make_unique<TMemoryStream>(writer.SaveToString());
  Bitmap.reset();
  EncodedKind = TPDFEncodedKind::Png;
}

}  // namespace orv::pdx
