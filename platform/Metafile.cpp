#include "Metafile.h"

#include <cmath>

#include "Bitmap.h"
#include "ByteOrder.h"
#include "CheckedMath.h"
#include "Limits.h"
#include "Screen.h"

namespace orv {
namespace {

constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmrEof = 14;
constexpr uint32_t kEmrStretchDIBits = 81;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kEmfVersion = 0x10000;
constexpr uint32_t kHeaderSize = 108;  // with the pixel-format and micrometre extensions
constexpr uint32_t kMinHeaderSize = 88;
constexpr uint32_t kEofSize = 20;
constexpr uint32_t kStretchDIBitsSize = 80;
constexpr uint32_t kSrcCopy = 0x00CC0020;
// The reference device the frame is measured on: a screen of 1024 × 768
// pixels at the screen's resolution.
constexpr int kDeviceWidth = 1024;
constexpr int kDeviceHeight = 768;

int HundredthsOfMm(int pixels) { return static_cast<int>(std::lround(pixels * 2540.0 / ScreenPixelsPerInch())); }
int PixelsOfHundredths(int64_t hundredths) {
  return static_cast<int>(std::lround(static_cast<double>(hundredths) * ScreenPixelsPerInch() / 2540.0));
}

void PutRect(std::vector<uint8_t>& out, int left, int top, int right, int bottom) {
  for (int value : {left, top, right, bottom}) PutLE32(out, static_cast<uint32_t>(value));
}

void CheckSize(int64_t width, int64_t height) {
  if (width < 0 || height < 0 || width > limits::kMaxImageSide || height > limits::kMaxImageSide ||
      CheckedMul(width, height).value_or(UINT64_MAX) > limits::kMaxImagePixels)
    throw EInvalidGraphic("Metafile size out of range");
}

// Walks the records of data from offset on; visit(type, record) answers
// false to stop. Raises for a record that does not fit.
template <typename Visit>
void WalkRecords(std::span<const uint8_t> data, size_t offset, Visit visit) {
  while (offset < data.size()) {
    if (data.size() - offset < 8) throw EInvalidGraphic("Invalid metafile");
    uint32_t type = GetLE32(data, offset), size = GetLE32(data, offset + 4);
    if (size < 8 || size % 4 != 0 || size > data.size() - offset) throw EInvalidGraphic("Invalid metafile");
    if (!visit(type, data.subspan(offset, size))) return;
    offset += size;
  }
}

void PlayStretchDIBits(TBitmap& target, std::span<const uint8_t> record) {
  if (record.size() < kStretchDIBitsSize) throw EInvalidGraphic("Invalid metafile record");
  int32_t x = static_cast<int32_t>(GetLE32(record, 24)), y = static_cast<int32_t>(GetLE32(record, 28));
  uint32_t bmiAt = GetLE32(record, 48), bmiSize = GetLE32(record, 52);
  uint32_t bitsAt = GetLE32(record, 56), bitsSize = GetLE32(record, 60);
  int32_t width = static_cast<int32_t>(GetLE32(record, 72)), height = static_cast<int32_t>(GetLE32(record, 76));
  if (bmiAt > record.size() || bmiSize > record.size() - bmiAt || bitsAt > record.size() ||
      bitsSize > record.size() - bitsAt)
    throw EInvalidGraphic("Invalid metafile record");
  std::vector<uint8_t> dib(record.begin() + bmiAt, record.begin() + bmiAt + bmiSize);
  dib.insert(dib.end(), record.begin() + bitsAt, record.begin() + bitsAt + bitsSize);
  TBitmap source;
  source.LoadFromDib(dib, bmiSize);
  target.StretchDraw(x, y, SaturateCast<int>(int64_t{x} + width), SaturateCast<int>(int64_t{y} + height), source);
}

}  // namespace

TMetafile::TMetafile(int width, int height) {
  CheckSize(width, height);
  width_ = width;
  height_ = height;
}

void TMetafile::StretchDraw(int left, int top, int right, int bottom, const TGraphic& graphic) {
  std::unique_ptr<TBitmap> pixels = graphic.Rasterize();
  std::vector<uint8_t> dib = pixels->SaveToDib();
  uint32_t bmiSize = 40 + 4 * static_cast<uint32_t>(pixels->Palette().size());
  uint32_t bitsSize = static_cast<uint32_t>(dib.size()) - bmiSize;
  std::vector<uint8_t> record;
  PutLE32(record, kEmrStretchDIBits);
  PutLE32(record, kStretchDIBitsSize + static_cast<uint32_t>(dib.size()));
  PutRect(record, left, top, right - 1, bottom - 1);
  for (int value : {left, top, 0, 0, pixels->Width(), pixels->Height()}) PutLE32(record, static_cast<uint32_t>(value));
  for (uint32_t value : {kStretchDIBitsSize, bmiSize, kStretchDIBitsSize + bmiSize, bitsSize, 0u, kSrcCopy})
    PutLE32(record, value);
  PutLE32(record, static_cast<uint32_t>(right - left));
  PutLE32(record, static_cast<uint32_t>(bottom - top));
  record.insert(record.end(), dib.begin(), dib.end());
  body_.insert(body_.end(), record.begin(), record.end());
  ++recordCount_;
}

std::unique_ptr<TGraphic> TMetafile::Clone() const { return std::make_unique<TMetafile>(*this); }

std::unique_ptr<TBitmap> TMetafile::Rasterize() const {
  auto bitmap = std::make_unique<TBitmap>(width_, height_);
  WalkRecords(body_, 0, [&](uint32_t type, std::span<const uint8_t> record) {
    if (type == kEmrStretchDIBits) PlayStretchDIBits(*bitmap, record);
    return true;
  });
  return bitmap;
}

std::vector<uint8_t> TMetafile::SaveToBytes() const {
  int ppi = ScreenPixelsPerInch();
  std::vector<uint8_t> out;
  PutLE32(out, kEmrHeader);
  PutLE32(out, kHeaderSize);
  PutRect(out, 0, 0, width_ > 0 ? width_ - 1 : 0, height_ > 0 ? height_ - 1 : 0);
  PutRect(out, 0, 0, HundredthsOfMm(width_), HundredthsOfMm(height_));
  PutLE32(out, kEmfSignature);
  PutLE32(out, kEmfVersion);
  PutLE32(out, kHeaderSize + static_cast<uint32_t>(body_.size()) + kEofSize);
  PutLE32(out, static_cast<uint32_t>(recordCount_ + 2));
  PutLE16(out, 1);  // handle table: the reserved entry 0 only
  PutLE16(out, 0);
  for (int i = 0; i < 3; ++i) PutLE32(out, 0);  // no description, no palette
  PutLE32(out, kDeviceWidth);
  PutLE32(out, kDeviceHeight);
  PutLE32(out, static_cast<uint32_t>(std::lround(kDeviceWidth * 25.4 / ppi)));
  PutLE32(out, static_cast<uint32_t>(std::lround(kDeviceHeight * 25.4 / ppi)));
  for (int i = 0; i < 3; ++i) PutLE32(out, 0);  // no pixel format, no OpenGL
  PutLE32(out, static_cast<uint32_t>(std::lround(kDeviceWidth * 25400.0 / ppi)));
  PutLE32(out, static_cast<uint32_t>(std::lround(kDeviceHeight * 25400.0 / ppi)));
  out.insert(out.end(), body_.begin(), body_.end());
  for (uint32_t value : {kEmrEof, kEofSize, 0u, 16u, kEofSize}) PutLE32(out, value);
  return out;
}

void TMetafile::LoadFromBytes(std::span<const uint8_t> bytes) {
  if (bytes.size() < kMinHeaderSize || GetLE32(bytes, 0) != kEmrHeader || GetLE32(bytes, 40) != kEmfSignature)
    throw EInvalidGraphic("Invalid metafile");
  uint32_t headerSize = GetLE32(bytes, 4);
  if (headerSize < kMinHeaderSize || headerSize % 4 != 0 || headerSize > bytes.size())
    throw EInvalidGraphic("Invalid metafile");
  int64_t frameWidth = int64_t{static_cast<int32_t>(GetLE32(bytes, 32))} - static_cast<int32_t>(GetLE32(bytes, 24));
  int64_t frameHeight = int64_t{static_cast<int32_t>(GetLE32(bytes, 36))} - static_cast<int32_t>(GetLE32(bytes, 28));
  if (frameWidth < 0 || frameHeight < 0 || frameWidth > INT32_MAX || frameHeight > INT32_MAX)
    throw EInvalidGraphic("Invalid metafile");
  int width = PixelsOfHundredths(frameWidth), height = PixelsOfHundredths(frameHeight);
  CheckSize(width, height);
  size_t bodyEnd = headerSize;
  int count = 0;
  bool ended = false;
  WalkRecords(bytes, headerSize, [&](uint32_t type, std::span<const uint8_t> record) {
    if (type == kEmrEof) return !(ended = true);
    bodyEnd += record.size();
    ++count;
    return true;
  });
  if (!ended) throw EInvalidGraphic("Invalid metafile");
  width_ = width;
  height_ = height;
  recordCount_ = count;
  body_.assign(bytes.begin() + headerSize, bytes.begin() + static_cast<ptrdiff_t>(bodyEnd));
}

}  // namespace orv
