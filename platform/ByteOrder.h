#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Little-endian fields of the Windows picture formats (BMP, EMF, WMF) and
// big-endian fields of PNG chunks and font programs. Readers expect the
// caller to have checked that the field lies inside the data.
namespace orv {

// The bytes of a text, for the readers below.
inline std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::span<uint8_t> AsBytes(std::string& text) { return {reinterpret_cast<uint8_t*>(text.data()), text.size()}; }

template <class Bytes>
void PutLE16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

template <class Bytes>
void PutLE32(Bytes& out, uint32_t value) {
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

inline uint16_t GetBE16(std::span<const uint8_t> data, size_t at) {
  return static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
}

inline uint32_t GetBE32(std::span<const uint8_t> data, size_t at) {
  return static_cast<uint32_t>(GetBE16(data, at)) << 16 | GetBE16(data, at + 2);
}

inline void SetBE32(std::span<uint8_t> data, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

inline void PutBE32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

}  // namespace orv
