/*
 * Implements the list-index and assignment errors and the reads and writes of TovExtMemStream,
 * which share one position: a write overwrites the bytes under it and appends past the end. The
 * word and long writes go through WriteByte, high byte first.
 */
#include "ovConvClasses.h"

#include <algorithm>

#include "Exception.h"
#include "StringList.h"

namespace orv {

void CheckListIndex(int index, size_t count) {
  // The sign is tested first, so a negative index never reaches the unsigned cast, where it would
  // wrap to a huge value.
  if (index < 0 || static_cast<size_t>(index) >= count) RaiseListIndexError(index);
}

void RaiseAssignError(std::string_view sourceClass, std::string_view targetClass) {
  throw EConvertError("Cannot assign a " + std::string(sourceClass) + " to a " + std::string(targetClass));
}

int TovExtMemStream::ReadByte() {
  if (position_ >= data_.size()) return -1;
  // Bytes come back as 0..255, so -1 cannot be taken for data.
  return data_[position_++];
}

void TovExtMemStream::WriteByte(uint8_t value) {
  if (position_ < data_.size())
    data_[position_] = value;
  else
    data_.push_back(value);
  ++position_;
}

void TovExtMemStream::WriteBytes(std::span<const uint8_t> values) {
  // Overwrites what lies under the position, appends the rest.
  const size_t over = position_ < data_.size() ? std::min(values.size(), data_.size() - position_) : 0;
  // Example: 10 bytes held, position 8, 5 values: bytes 8 and 9 are overwritten, 3 are appended
  // and the position becomes 13.
  std::copy_n(values.begin(), over, data_.begin() + static_cast<std::ptrdiff_t>(std::min(position_, data_.size())));
  data_.insert(data_.end(), values.begin() + static_cast<std::ptrdiff_t>(over), values.end());
  position_ += values.size();
}

void TovExtMemStream::WriteChars(std::string_view text) {
  for (char c : text) WriteByte(static_cast<uint8_t>(c));
}

void TovExtMemStream::WriteLongBE(int32_t value) {
  // Shifting an unsigned copy keeps negative values defined: 0x01020304 goes out as 01 02 03 04.
  auto bits = static_cast<uint32_t>(value);
  for (int shift = 24; shift >= 0; shift -= 8) WriteByte(static_cast<uint8_t>(bits >> shift));
}

void TovExtMemStream::WriteLongsBE(std::initializer_list<int32_t> values) {
  for (int32_t value : values) WriteLongBE(value);
}

void TovExtMemStream::WriteWordBE(uint16_t value) {
  WriteByte(static_cast<uint8_t>(value >> 8));
  WriteByte(static_cast<uint8_t>(value));
}

void TovExtMemStream::WriteWordsBE(std::initializer_list<uint16_t> values) {
  for (uint16_t value : values) WriteWordBE(value);
}

}  // namespace orv
