/*
 * Pulls EMF+ records out of an EMF file's comment records. ReadRecords splits the file, and each
 * comment tagged with the EMF+ identifier is walked record by record into type, flags and a copy
 * of the data.
 */
#include "EmfPlusRecords.h"

#include <algorithm>
#include <span>

#include "ByteOrder.h"
#include "EmfRecords.h"

namespace orvtest {

namespace {

constexpr uint32_t kEmfPlusIdentifier = 0x2B464D45;  // "EMF+"

}  // namespace

std::vector<TEmfPlusRecord> EmfPlusRecords(const std::string& file) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  std::vector<TEmfPlusRecord> records;
  if (bytes.size() < 8) return records;
  for (const orv::emf::TRecord& record : orv::emf::ReadRecords(bytes, orv::GetLE32(bytes, 4))) {
    if (record.Type != static_cast<uint32_t>(orv::emf::TRecordType::Comment) || record.U32(12) != kEmfPlusIdentifier)
      continue;
    const size_t end = 12 + record.U32(8);
    for (size_t at = 16; at + 12 <= end && at + 12 <= record.Data.size();) {
      const uint32_t size = orv::GetLE32(record.Data, at + 4), dataSize = orv::GetLE32(record.Data, at + 8);
      const auto data = record.Data.subspan(at + 12, std::min<size_t>(dataSize, record.Data.size() - at - 12));
      records.push_back({orv::GetLE16(record.Data, at), orv::GetLE16(record.Data, at + 2), {data.begin(), data.end()}});
      // Each step advances by the record's size but by at least its 12-byte header, so a size of
      // zero cannot stall the loop.
      at += std::max<uint32_t>(size, 12);
    }
  }
  return records;
}

}  // namespace orvtest
