#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Little-endian fields of the Windows picture formats (BMP, EMF, WMF).
// Readers expect the caller to have checked that the field lies inside the
// data.
namespace orv {

inline void PutLE16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void PutLE32(std::vector<uint8_t>& out, uint32_t value) {
  PutLE16(out, value & 0xFFFF);
  PutLE16(out, value >> 16);
}

inline uint16_t GetLE16(std::span<const uint8_t> data, size_t at) {
  return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
}

inline uint32_t GetLE32(std::span<const uint8_t> data, size_t at) {
  return GetLE16(data, at) | static_cast<uint32_t>(GetLE16(data, at + 2)) << 16;
}

inline void SetLE32(std::span<uint8_t> data, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace orv
