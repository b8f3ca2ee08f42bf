#include "Metafile.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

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

// The bitmap of an EMR_STRETCHDIBITS record: its header (with colours) and
// its pixels; raises when they lie outside the record.
struct TRecordDib {
  std::span<const uint8_t> info;
  std::span<const uint8_t> bits;
};

TRecordDib RecordDib(std::span<const uint8_t> record) {
  if (record.size() < kStretchDIBitsSize) throw EInvalidGraphic("Invalid metafile record");
  uint32_t bmiAt = GetLE32(record, 48), bmiSize = GetLE32(record, 52);
  uint32_t bitsAt = GetLE32(record, 56), bitsSize = GetLE32(record, 60);
  if (bmiAt > record.size() || bmiSize > record.size() - bmiAt || bitsAt > record.size() ||
      bitsSize > record.size() - bitsAt)
    throw EInvalidGraphic("Invalid metafile record");
  return {record.subspan(bmiAt, bmiSize), record.subspan(bitsAt, bitsSize)};
}

void PlayStretchDIBits(TBitmap& target, std::span<const uint8_t> record) {
  const TRecordDib parts = RecordDib(record);
  int32_t x = static_cast<int32_t>(GetLE32(record, 24)), y = static_cast<int32_t>(GetLE32(record, 28));
  int32_t width = static_cast<int32_t>(GetLE32(record, 72)), height = static_cast<int32_t>(GetLE32(record, 76));
  std::vector<uint8_t> dib(parts.info.begin(), parts.info.end());
  dib.insert(dib.end(), parts.bits.begin(), parts.bits.end());
  TBitmap source;
  source.LoadFromDib(dib, parts.info.size());
  target.StretchDraw(x, y, SaturateCast<int>(int64_t{x} + width), SaturateCast<int>(int64_t{y} + height), source);
}

// Windows metafile records: sizes in 16-bit words, coordinates in 16 bits.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint16_t kMetaSetWindowOrg = 0x020B;
constexpr uint16_t kMetaSetWindowExt = 0x020C;
constexpr uint16_t kMetaStretchDIB = 0x0F43;
constexpr uint16_t kMetaEof = 0x0000;
constexpr uint32_t kMetaHeaderWords = 9;
constexpr uint32_t kStretchDIBWords = 14;  // the record before its bitmap

uint16_t Coordinate(int64_t value) {
  if (value < INT16_MIN || value > INT16_MAX) throw EInvalidGraphic("Metafile too large for a Windows metafile");
  return static_cast<uint16_t>(value);
}

void PutWmfRecord(std::vector<uint8_t>& out, uint16_t function, std::initializer_list<uint16_t> params) {
  PutLE32(out, 3 + static_cast<uint32_t>(params.size()));
  PutLE16(out, function);
  for (uint16_t value : params) PutLE16(out, value);
}

// One META_STRETCHDIB of an EMR_STRETCHDIBITS record: the same bitmap over
// the same rectangle.
void PutStretchDIB(std::vector<uint8_t>& out, std::span<const uint8_t> record, uint32_t& maxWords) {
  const TRecordDib parts = RecordDib(record);
  const auto field = [&](size_t at) { return int64_t{static_cast<int32_t>(GetLE32(record, at))}; };
  const uint64_t dibBytes = (uint64_t{parts.info.size()} + parts.bits.size() + 1) / 2 * 2;
  const uint64_t words = kStretchDIBWords + dibBytes / 2;
  if (words > UINT32_MAX) throw EInvalidGraphic("Metafile too large for a Windows metafile");
  maxWords = std::max(maxWords, static_cast<uint32_t>(words));
  PutLE32(out, static_cast<uint32_t>(words));
  PutLE16(out, kMetaStretchDIB);
  PutLE32(out, GetLE32(record, 68));  // raster operation
  PutLE16(out, Coordinate(field(64)));  // colour usage
  // Source height, width, y, x; destination height, width, y, x.
  for (size_t at : {44, 40, 36, 32, 76, 72, 28, 24}) PutLE16(out, Coordinate(field(at)));
  out.insert(out.end(), parts.info.begin(), parts.info.end());
  out.insert(out.end(), parts.bits.begin(), parts.bits.end());
  if ((parts.info.size() + parts.bits.size()) % 2 != 0) out.push_back(0);
}

std::vector<uint8_t> SaveWindowsMetafile(int width, int height, std::span<const uint8_t> body) {
  std::vector<uint8_t> records;
  uint32_t maxWords = 5;
  PutWmfRecord(records, kMetaSetWindowOrg, {0, 0});
  PutWmfRecord(records, kMetaSetWindowExt, {Coordinate(height), Coordinate(width)});
  WalkRecords(body, 0, [&](uint32_t type, std::span<const uint8_t> record) {
    if (type == kEmrStretchDIBits) PutStretchDIB(records, record, maxWords);
    return true;
  });
  PutWmfRecord(records, kMetaEof, {});
  std::vector<uint8_t> out;
  PutLE32(out, kPlaceableKey);
  PutLE16(out, 0);  // no handle
  for (int value : {0, 0, width, height}) PutLE16(out, Coordinate(value));
  PutLE16(out, static_cast<uint32_t>(ScreenPixelsPerInch()));  // units an inch: the frame is in screen pixels
  PutLE32(out, 0);
  uint16_t checksum = 0;
  for (size_t at = 0; at < 20; at += 2) checksum ^= GetLE16(out, at);
  PutLE16(out, checksum);
  PutLE16(out, 1);  // in memory
  PutLE16(out, kMetaHeaderWords);
  PutLE16(out, 0x0300);
  const uint64_t totalWords = kMetaHeaderWords + records.size() / 2;
  if (totalWords > UINT32_MAX) throw EInvalidGraphic("Metafile too large for a Windows metafile");
  PutLE32(out, static_cast<uint32_t>(totalWords));
  PutLE16(out, 0);  // no objects
  PutLE32(out, maxWords);
  PutLE16(out, 0);
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

}  // namespace

TMetafile::TMetafile(int width, int height) { SetSize(width, height); }

void TMetafile::Clear() { *this = TMetafile(); }

void TMetafile::SetSize(int width, int height) {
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
  if (!enhanced_) return SaveWindowsMetafile(width_, height_, body_);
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
