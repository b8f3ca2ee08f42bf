/*
 * Keeps a picture as a frame size in pixels, a resolution and a byte buffer of enhanced-metafile
 * records, which StretchDraw or AppendRecord extend one whole record at a time. Rasterize replays
 * only the window and viewport extents and the stretched-bitmap records onto a white bitmap.
 * SaveToBytes wraps the buffer in a freshly built header and end-of-file record, or passes it to
 * the placeable Windows metafile writer when not enhanced. LoadFromBytes reads the size and
 * resolution back from a header and keeps the records that lie between the header and the last
 * record.
 */
#include "Metafile.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Bitmap.h"
#include "ByteOrder.h"
#include "EmfRecords.h"
#include "CheckedMath.h"
#include "Limits.h"
#include "Screen.h"
#include "WindowsMetafile.h"

namespace orv {
namespace {

using emf::TRecordType;

constexpr uint32_t kEmfVersion = 0x10000;
constexpr uint32_t kHeaderSize = 108;  // with the pixel-format and micrometre extensions
// The shortest header accepted, one without the extensions; with such a header LoadFromBytes keeps
// the screen's resolution.
constexpr uint32_t kMinHeaderSize = 88;
constexpr uint32_t kEofSize = 20;
// Ten inches are exactly 254 millimetres, so the reference device's pixel and millimetre sizes
// give back the resolution without rounding.
constexpr uint32_t kReferenceInches = 10;
constexpr uint32_t kReferenceMillimetres = 254;

// Example: 100 pixels at 96 pixels per inch are 100 × 2540 / 96 = 2645.8, rounded to 2646
// hundredths of a millimetre; PixelsOfHundredths(2646, 96) rounds 100.01 back to 100.
int HundredthsOfMm(int pixels, int ppi) { return static_cast<int>(std::lround(pixels * 2540.0 / ppi)); }
int PixelsOfHundredths(int64_t hundredths, int ppi) {
  return static_cast<int>(std::lround(static_cast<double>(hundredths) * ppi / 2540.0));
}

// Writes four little-endian 32-bit fields in left, top, right, bottom order; negative values keep
// their two's-complement bits.
void PutRect(std::vector<uint8_t>& out, int left, int top, int right, int bottom) {
  for (int value : {left, top, right, bottom}) PutLE32(out, static_cast<uint32_t>(value));
}

void CheckSize(int64_t width, int64_t height) {
  if (!limits::ImageSizeFits(width, height)) throw EInvalidGraphic("Metafile size out of range");
}

// Logical units to pixels: what the window and viewport extents say, 1:1
// until they are set.
struct TLogicalScale {
  double Sx = 1, Sy = 1;
  int32_t WindowX = 0, WindowY = 0, ViewportX = 0, ViewportY = 0;
  // An extent pair changes the scale only when both of its values are non-zero, so a zero or a
  // half-set pair leaves the previous ratio. Example: a window of 1600 and a viewport of 100 give
  // Sx = 1/16.
  void Update() {
    if (WindowX != 0 && ViewportX != 0) Sx = static_cast<double>(ViewportX) / WindowX;
    if (WindowY != 0 && ViewportY != 0) Sy = static_cast<double>(ViewportY) / WindowY;
  }
};

// The raster operations a masked picture is drawn with; any other copies.
TCopyMode CopyMode(uint32_t operation) {
  switch (static_cast<emf::TRasterOperation>(operation)) {
    case emf::TRasterOperation::SourceAnd: return TCopyMode::cmSrcAnd;
    case emf::TRasterOperation::SourcePaint: return TCopyMode::cmSrcPaint;
    case emf::TRasterOperation::SourceCopy: break;
  }
  return TCopyMode::cmSrcCopy;
}

// Rebuilds a device-independent bitmap from the record's header and bits parts, loads it with the
// header's length as the bits offset, and draws it at the position (offsets 24, 28) and extents
// (72, 76) the code reads, scaled by the current extents.
void PlayStretchDIBits(TBitmap& target, const emf::TRecord& record, const TLogicalScale& scale) {
  const emf::TRecordDib parts = emf::StretchDibParts(record);
  const double x = record.I32(24) * scale.Sx, y = record.I32(28) * scale.Sy;
  const double width = record.I32(72) * scale.Sx, height = record.I32(76) * scale.Sy;
  std::vector<uint8_t> dib(parts.Info.begin(), parts.Info.end());
  dib.insert(dib.end(), parts.Bits.begin(), parts.Bits.end());
  TBitmap source;
  source.LoadFromDib(dib, parts.Info.size());
  // Clamping to ±1e9 before rounding keeps huge or infinite products from overflowing llround; the
  // cast then saturates to int.
  const auto px = [](double v) { return SaturateCast<int>(std::llround(std::clamp(v, -1e9, 1e9))); };
  // The copy mode is set for this draw only and put back to plain copy afterwards, so a masked
  // pair's AND does not carry over to later bitmaps.
  target.SetCopyMode(CopyMode(record.U32(68)));
  target.StretchDraw(px(x), px(y), px(x + width), px(y + height), source);
  target.SetCopyMode(TCopyMode::cmSrcCopy);
}

}  // namespace

TMetafile::TMetafile() : pixelsPerInch_(ScreenPixelsPerInch()) {}

TMetafile::TMetafile(int width, int height) : TMetafile() { SetSize(width, height); }

// Assigning a fresh object also puts the resolution back to the screen's, not just the records and
// size.
void TMetafile::Clear() { *this = TMetafile(); }

void TMetafile::SetSize(int width, int height) {
  CheckSize(width, height);
  width_ = width;
  height_ = height;
}

// A resolution below 1 is raised to 1, so the millimetre conversions never divide by zero or by a
// negative number.
void TMetafile::SetPixelsPerInch(int pixelsPerInch) { pixelsPerInch_ = std::max(1, pixelsPerInch); }

void TMetafile::StretchDraw(int left, int top, int right, int bottom, const TGraphic& graphic) {
  std::unique_ptr<TBitmap> pixels = graphic.Rasterize();
  if (pixels->HasAlpha()) {
    // The record has no opacity: what the picture leaves clear shows the page's white.
    auto opaque = std::make_unique<TBitmap>(pixels->Width(), pixels->Height());
    opaque->Draw(0, 0, *pixels);
    pixels = std::move(opaque);
  }
  // Bounds are inclusive: left 0 and right 100 give bounds 0..99 with a width of 100. A record
  // refused at the limits is dropped without notice.
  AppendRecord(emf::StretchDIBitsRecord({left, top, right - 1, bottom - 1}, left, top, right - left, bottom - top,
                                        *pixels));
}

bool TMetafile::AppendRecord(std::span<const uint8_t> record) {
  // The byte check subtracts instead of adding, which relies on body_ never exceeding
  // kMaxMetafileBytes, as this check and LoadFromBytes keep it.
  if (static_cast<size_t>(recordCount_) + 1 >= limits::kMaxMetafileRecords ||
      record.size() > limits::kMaxMetafileBytes - body_.size())
    return false;
  body_.insert(body_.end(), record.begin(), record.end());
  ++recordCount_;
  return true;
}

std::unique_ptr<TGraphic> TMetafile::Clone() const { return std::make_unique<TMetafile>(*this); }

std::unique_ptr<TBitmap> TMetafile::Rasterize() const {
  auto bitmap = std::make_unique<TBitmap>(width_, height_);
  TLogicalScale scale;
  // Records play in order and the scale is updated after each one, so a bitmap uses the extents
  // set by the records before it. Example: a window of 16 units a pixel puts a recorded x of 160
  // at pixel 10.
  for (const emf::TRecord& record : emf::ReadRecords(body_, 0, emf::TEnd::DataEnd)) {
    switch (static_cast<TRecordType>(record.Type)) {
      case TRecordType::SetWindowExtEx: scale.WindowX = record.I32(8), scale.WindowY = record.I32(12); break;
      case TRecordType::SetViewportExtEx: scale.ViewportX = record.I32(8), scale.ViewportY = record.I32(12); break;
      case TRecordType::StretchDIBits: PlayStretchDIBits(*bitmap, record, scale); break;
      default: break;
    }
    scale.Update();
  }
  return bitmap;
}

std::vector<uint8_t> TMetafile::SaveToBytes() const {
  if (!enhanced_) return SavePlaceableWindowsMetafile({width_, height_, pixelsPerInch_}, body_);
  const int ppi = pixelsPerInch_;
  std::vector<uint8_t> out;
  PutLE32(out, static_cast<uint32_t>(TRecordType::Header));
  PutLE32(out, kHeaderSize);
  // The device bounds are inclusive; an empty picture writes 0 instead of -1.
  PutRect(out, 0, 0, width_ > 0 ? width_ - 1 : 0, height_ > 0 ? height_ - 1 : 0);
  PutRect(out, 0, 0, HundredthsOfMm(width_, ppi), HundredthsOfMm(height_, ppi));
  PutLE32(out, emf::kEmfSignature);
  PutLE32(out, kEmfVersion);
  // The total size and the record count cover the header and the end-of-file record as well as the
  // body, hence the +2.
  PutLE32(out, kHeaderSize + static_cast<uint32_t>(body_.size()) + kEofSize);
  PutLE32(out, static_cast<uint32_t>(recordCount_ + 2));
  // The handle count fills a 16-bit field and is at least 1, for the reserved entry.
  PutLE16(out, static_cast<uint32_t>(std::clamp(handleCount_, 1, 0xFFFF)));
  PutLE16(out, 0);
  for (int i = 0; i < 3; ++i) PutLE32(out, 0);  // no description, no palette
  // The reference device: ten inches a side at the resolution, a size
  // whole millimetres give exactly. Readers scale device units to
  // millimetres by its two sizes; a device the size of the frame, its
  // millimetres rounded, drew the picture up to a pixel off.
  const auto devicePixels = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{kReferenceInches} * ppi, INT32_MAX));
  PutLE32(out, devicePixels);
  PutLE32(out, devicePixels);
  PutLE32(out, kReferenceMillimetres);
  PutLE32(out, kReferenceMillimetres);
  for (int i = 0; i < 3; ++i) PutLE32(out, 0);  // no pixel format, no OpenGL
  // Micrometre sizes of the same device, which LoadFromBytes reads the resolution from: 10 inches
  // at 96 pixels per inch give 960 pixels over 254000 micrometres, and 960 × 25400 / 254000 = 96.
  PutLE32(out, kReferenceMillimetres * 1000);
  PutLE32(out, kReferenceMillimetres * 1000);
  out.insert(out.end(), body_.begin(), body_.end());
  // The end-of-file record carries no palette entries; its last field repeats its own size.
  for (uint32_t value : {static_cast<uint32_t>(TRecordType::Eof), kEofSize, 0u, 16u, kEofSize})
    PutLE32(out, value);
  return out;
}

void TMetafile::LoadFromBytes(std::span<const uint8_t> bytes) {
  // The minimum size makes every fixed field read below lie within the data.
  if (bytes.size() < kMinHeaderSize || GetLE32(bytes, 0) != static_cast<uint32_t>(TRecordType::Header) ||
      GetLE32(bytes, 40) != emf::kEmfSignature)
    throw EInvalidGraphic("Invalid metafile");
  const uint32_t headerSize = GetLE32(bytes, 4);
  // The declared header size must be a whole number of 32-bit fields and must fit in the data.
  if (headerSize < kMinHeaderSize || headerSize % 4 != 0 || headerSize > bytes.size())
    throw EInvalidGraphic("Invalid metafile");
  const emf::TRecord header{1, bytes.subspan(0, headerSize)};
  // Frame edges in hundredths of a millimetre are subtracted in 64 bits, so opposite extreme
  // values cannot overflow; a reversed or over-wide frame is refused.
  int64_t frameWidth = int64_t{header.I32(32)} - header.I32(24);
  int64_t frameHeight = int64_t{header.I32(36)} - header.I32(28);
  if (frameWidth < 0 || frameHeight < 0 || frameWidth > INT32_MAX || frameHeight > INT32_MAX)
    throw EInvalidGraphic("Invalid metafile");
  // The resolution of the reference device.
  int ppi = ScreenPixelsPerInch();
  const int64_t deviceWidth = header.I32(72), micrometres = header.I32(100);
  // Only a header long enough for the micrometre field, with positive values, sets the resolution;
  // the result is held to 1..65536.
  if (headerSize >= kHeaderSize && deviceWidth > 0 && micrometres > 0)
    ppi = static_cast<int>(std::clamp<int64_t>(std::llround(deviceWidth * 25400.0 / micrometres), 1, 1 << 16));
  const int width = PixelsOfHundredths(frameWidth, ppi), height = PixelsOfHundredths(frameHeight, ppi);
  CheckSize(width, height);
  const std::vector<emf::TRecord> records = emf::ReadRecords(bytes, headerSize);
  // The body ends where the last record read starts; that record is neither kept nor counted.
  const size_t bodyEnd = static_cast<size_t>(records.back().Data.data() - bytes.data());
  if (bodyEnd - headerSize > limits::kMaxMetafileBytes) throw EInvalidGraphic("Invalid metafile");
  // No member changes until every check has passed, so a failed load leaves the previous picture
  // as it was.
  width_ = width;
  height_ = height;
  pixelsPerInch_ = ppi;
  handleCount_ = GetLE16(bytes, 56);
  recordCount_ = static_cast<int>(records.size() - 1);
  body_.assign(bytes.begin() + headerSize, bytes.begin() + static_cast<ptrdiff_t>(bodyEnd));
}

}  // namespace orv
