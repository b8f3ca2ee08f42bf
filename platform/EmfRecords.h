#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Enhanced-metafile records: their type numbers, a writer of one record and
// a reader that splits a file into checked records.
namespace orv {
class TBitmap;
}

namespace orv::emf {

enum class TRecordType : uint32_t {
  Header = 1,
  PolyBezierTo = 5,
  SetWindowExtEx = 9,
  SetViewportExtEx = 11,
  Eof = 14,
  SetMapMode = 17,
  SetBkMode = 18,
  SetPolyFillMode = 19,
  MoveToEx = 27,
  SaveDC = 33,
  RestoreDC = 34,
  SelectObject = 37,
  CreateBrushIndirect = 39,
  DeleteObject = 40,
  LineTo = 54,
  SetMiterLimit = 58,
  BeginPath = 59,
  EndPath = 60,
  CloseFigure = 61,
  FillPath = 62,
  StrokeAndFillPath = 63,
  StrokePath = 64,
  SelectClipPath = 67,
  AbortPath = 68,
  Comment = 70,
  StretchDIBits = 81,
  ExtCreatePen = 95,
};

// Values the records carry.
inline constexpr uint32_t kMapModeAnisotropic = 8;
inline constexpr uint32_t kBkModeTransparent = 1;
inline constexpr uint32_t kFillAlternate = 1;
inline constexpr uint32_t kFillWinding = 2;
inline constexpr uint32_t kRegionAnd = 1;
inline constexpr uint32_t kStockObject = 0x80000000;
inline constexpr uint32_t kNullBrush = kStockObject | 5;
inline constexpr uint32_t kNullPen = kStockObject | 8;
inline constexpr uint32_t kPenGeometric = 0x10000;
inline constexpr uint32_t kPenUserStyle = 7;
inline constexpr uint32_t kPenEndCapRound = 0, kPenEndCapSquare = 0x100, kPenEndCapFlat = 0x200;
inline constexpr uint32_t kPenJoinRound = 0, kPenJoinBevel = 0x1000, kPenJoinMiter = 0x2000;
inline constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"

// How a bitmap record combines its pixels with the picture's.
enum class TRasterOperation : uint32_t { SourceCopy = 0x00CC0020, SourceAnd = 0x008800C6, SourcePaint = 0x00EE0086 };

// One record as it is built: type and size first, the size filled in when
// the record is taken.
class TRecordWriter {
 public:
  explicit TRecordWriter(TRecordType type);
  TRecordWriter& U32(uint32_t value);
  TRecordWriter& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
  TRecordWriter& Bytes(std::span<const uint8_t> bytes);
  // The record, padded to whole 32-bit words.
  std::vector<uint8_t> Take();

 private:
  std::vector<uint8_t> bytes_;
};

struct TRecord {
  uint32_t Type = 0;
  std::span<const uint8_t> Data;  // the whole record, type and size included

  // A 32-bit field at a byte offset of the record; 0 past its end.
  uint32_t U32(size_t at) const;
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
};

// The bitmap of an EMR_STRETCHDIBITS record: its header (with colours) and
// its pixels. Raises EInvalidGraphic when they lie outside the record.
struct TRecordDib {
  std::span<const uint8_t> Info;
  std::span<const uint8_t> Bits;
};
inline constexpr size_t kStretchDIBitsSize = 80;  // the record before its bitmap
TRecordDib StretchDibParts(const TRecord& record);

// An EMR_STRETCHDIBITS record of the whole bitmap over (x, y, cx, cy) in
// logical units; bounds are the device pixels it touches (left, top, right,
// bottom, inclusive).
std::vector<uint8_t> StretchDIBitsRecord(const std::array<int32_t, 4>& bounds, int32_t x, int32_t y, int32_t cx,
                                         int32_t cy, const TBitmap& bitmap,
                                         TRasterOperation operation = TRasterOperation::SourceCopy);

// The records of data from offset on up to and including the end-of-file
// record (a file), or up to the end of data (records without their end,
// as a TMetafile keeps them). Raises EInvalidGraphic for a record that does
// not fit, a file without an end-of-file record, or more records than the
// limits allow.
enum class TEnd : uint8_t { EofRecord, DataEnd };
std::vector<TRecord> ReadRecords(std::span<const uint8_t> data, size_t offset, TEnd end = TEnd::EofRecord);

}  // namespace orv::emf
