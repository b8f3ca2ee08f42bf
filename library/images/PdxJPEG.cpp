#include "PdxJPEG.h"

#include <algorithm>
#include <cmath>

#include "JpegImage.h"
#include "Limits.h"
#include "Streams.h"

namespace orv::pdx {

namespace {

std::span<const uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

uint8_t UnitToByte(double unit) { return static_cast<uint8_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255)); }

void WriteBytes(TStream& stream, std::span<const uint8_t> bytes) {
  stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

}  // namespace

void TPDFJPEGImage::LoadFromStream(TStream& stream) {
  const int64_t rest = stream.GetSize() - stream.GetPosition();
  if (rest < 0 || static_cast<uint64_t>(rest) > limits::kDecodeCap) throw EJPEGError("JPEG data too large");
  std::string bytes(static_cast<size_t>(rest), '\0');
  bytes.resize(static_cast<size_t>(std::max(0, stream.Read(bytes.data(), static_cast<int32_t>(rest)))));
  LoadFromBytes(bytes);
}

void TPDFJPEGImage::LoadFromBytes(std::string_view bytes) {
  bitmap_.reset();
  data_ = std::make_shared<const std::string>(bytes);
  width_ = height_ = 0;
  if (!data_->empty()) ReadHeader();
}

void TPDFJPEGImage::ReadHeader() {
  TJPEGImage header;
  header.LoadFromBytes(BytesOf(*data_));
  width_ = header.Width();
  height_ = header.Height();
}

void TPDFJPEGImage::AssignBitmap(const TBitmap& bitmap) {
  data_ = std::make_shared<const std::string>();
  bitmap_ = std::make_unique<TBitmap>(bitmap);
  bitmap_->SetPixelFormat(TPixelFormat::pf24bit);
  width_ = bitmap.Width();
  height_ = bitmap.Height();
}

void TPDFJPEGImage::Assign(const TPDFJPEGImage& source) {
  data_ = source.data_;
  width_ = source.width_;
  height_ = source.height_;
  bitmap_ = source.bitmap_ ? std::make_unique<TBitmap>(*source.bitmap_) : nullptr;
}

void TPDFJPEGImage::Compress() {
  if (!bitmap_ || bitmap_->Width() == 0 || bitmap_->Height() == 0) return;
  const std::vector<uint8_t> bytes = EncodeJpeg(*bitmap_, Quality);
  data_ = std::make_shared<const std::string>(bytes.begin(), bytes.end());
}

void TPDFJPEGImage::SaveToStream(TStream& stream) {
  if (data_->empty()) Compress();
  WriteBytes(stream, BytesOf(*data_));
}

const TBitmap& TPDFJPEGImage::GetBitmap() {
  if (bitmap_) return *bitmap_;
  const TJpegSamples samples = DecodeJpegSamples(BytesOf(*data_));
  auto bitmap = std::make_unique<TBitmap>(samples.Width, samples.Height);
  const size_t rowBytes = size_t(samples.Width) * size_t(samples.Components);
  for (int y = 0; y < samples.Height; ++y) {
    const uint8_t* in = samples.Bytes.data() + rowBytes * size_t(y);
    uint8_t* out = bitmap->ScanLine(y).data();
    for (int x = 0; x < samples.Width; ++x, out += 3) {
      const uint8_t* p = in + size_t(x) * size_t(samples.Components);
      if (samples.Components == 4) {
        double cmyk[4], rgb[3];
        for (int c = 0; c < 4; ++c) cmyk[c] = directCmyk_ ? p[c] / 255.0 : 1.0 - p[c] / 255.0;
        cmykToRgb_(cmyk, rgb);
        out[0] = UnitToByte(rgb[2]), out[1] = UnitToByte(rgb[1]), out[2] = UnitToByte(rgb[0]);
      } else if (samples.Components == 3) {
        out[0] = p[2], out[1] = p[1], out[2] = p[0];
      } else {
        out[0] = out[1] = out[2] = p[0];
      }
    }
  }
  bitmap_ = std::move(bitmap);
  return *bitmap_;
}

void TPDFJPEGImage::DecodeUninverted() {
  if (directCmyk_) return;
  directCmyk_ = true;
  if (!data_->empty()) bitmap_.reset();
  GetBitmap();
}

void TPDFJPEGImage::SaveBitmapToStream(TStream& stream) { WriteBytes(stream, GetBitmap().SaveToBytes()); }

int TPDFJPEGImage::GetWidth() const { return bitmap_ ? bitmap_->Width() : width_; }
int TPDFJPEGImage::GetHeight() const { return bitmap_ ? bitmap_->Height() : height_; }

}  // namespace orv::pdx
