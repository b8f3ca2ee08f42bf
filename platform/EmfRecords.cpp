/*
 * Builds and splits enhanced-metafile records, with every field little-endian. A TRecordWriter
 * gathers a record's fields after a placeholder size and fills the size in when taken;
 * StretchDIBitsRecord uses it to pack a bitmap behind its fixed fields. On reading, ReadRecords
 * walks the size fields and checks each against the data that remains, and StretchDibParts checks
 * one record's bitmap offsets before handing out views into it. Bad input raises EInvalidGraphic.
 */
#include "EmfRecords.h"

#include "Bitmap.h"
#include "ByteOrder.h"
#include "Graphic.h"
#include "Limits.h"

namespace orv::emf {

TRecordWriter::TRecordWriter(TRecordType type) {
  PutLE32(bytes_, static_cast<uint32_t>(type));
  // Placeholder for the size, which Take overwrites at offset 4 once every field is in.
  PutLE32(bytes_, 0);
}

TRecordWriter& TRecordWriter::U32(uint32_t value) {
  PutLE32(bytes_, value);
  return *this;
}

TRecordWriter& TRecordWriter::Bytes(std::span<const uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

std::vector<uint8_t> TRecordWriter::Take() {
  while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  SetLE32(bytes_, 4, static_cast<uint32_t>(bytes_.size()));
  // The bytes are moved out, so the writer is spent after Take.
  return std::move(bytes_);
}

uint32_t TRecord::U32(size_t at) const { return at + 4 <= Data.size() ? GetLE32(Data, at) : 0; }

TRecordDib StretchDibParts(const TRecord& record) {
  if (record.Data.size() < kStretchDIBitsSize) throw EInvalidGraphic("Invalid metafile record");
  const uint32_t bmiAt = record.U32(48), bmiSize = record.U32(52), bitsAt = record.U32(56),
                 bitsSize = record.U32(60);
  const size_t size = record.Data.size();
  // Offsets and sizes are compared by subtraction, never by addition, so a huge size cannot wrap
  // past the check; bitsAt 80 with bitsSize 0xFFFFFFF0 in a 200-byte record fails because it
  // exceeds 120.
  if (bmiAt > size || bmiSize > size - bmiAt || bitsAt > size || bitsSize > size - bitsAt)
    throw EInvalidGraphic("Invalid metafile record");
  return {record.Data.subspan(bmiAt, bmiSize), record.Data.subspan(bitsAt, bitsSize)};
}

std::vector<uint8_t> StretchDIBitsRecord(const std::array<int32_t, 4>& bounds, int32_t x, int32_t y, int32_t cx,
                                         int32_t cy, const TBitmap& bitmap, TRasterOperation operation) {
  const std::vector<uint8_t> dib = bitmap.SaveToDib();
  // Header size is 40 bytes plus 4 per palette entry, and the rest of the DIB counts as pixels.
  const uint32_t bmiSize = 40 + 4 * static_cast<uint32_t>(bitmap.Palette().size());
  const uint32_t bitsSize = static_cast<uint32_t>(dib.size()) - bmiSize;
  // The bitmap follows the fixed 80-byte part: header at 80, pixels at 80 + bmiSize.
  const uint32_t at = static_cast<uint32_t>(kStretchDIBitsSize);
  TRecordWriter record(TRecordType::StretchDIBits);
  for (int32_t value : bounds) record.I32(value);
  // Destination x and y, source origin 0,0, and the whole bitmap as the source size.
  for (int32_t value : {x, y, 0, 0, bitmap.Width(), bitmap.Height()}) record.I32(value);
  // The 0 before the raster operation is the colour-table usage field.
  for (uint32_t value : {at, bmiSize, at + bmiSize, bitsSize, 0u, static_cast<uint32_t>(operation)}) record.U32(value);
  record.I32(cx).I32(cy).Bytes(dib);
  return record.Take();
}

std::vector<TRecord> ReadRecords(std::span<const uint8_t> data, size_t offset, TEnd end) {
  std::vector<TRecord> records;
  while (offset < data.size()) {
    // Fewer than 8 bytes left cannot hold a type and a size.
    if (data.size() - offset < 8 || records.size() >= limits::kMaxMetafileRecords)
      throw EInvalidGraphic("Invalid metafile");
    const uint32_t type = GetLE32(data, offset), size = GetLE32(data, offset + 4);
    // Each record must hold at least its own type and size, stay word-aligned and fit the data;
    // offset then grows by at least 8, so the loop ends.
    if (size < 8 || size % 4 != 0 || size > data.size() - offset) throw EInvalidGraphic("Invalid metafile");
    records.push_back({type, data.subspan(offset, size)});
    // The end-of-file record stops the walk even when bytes follow it.
    if (type == static_cast<uint32_t>(TRecordType::Eof)) return records;
    offset += size;
  }
  // Running out of data without an end-of-file record is accepted only when the caller asked for
  // records up to the end of the data.
  if (end == TEnd::DataEnd) return records;
  throw EInvalidGraphic("Invalid metafile");
}

}  // namespace orv::emf
