#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvtest {

struct PngChunk {
  std::string type;
  std::vector<uint8_t> data;
  uint32_t crc = 0;  // as stored in the file
};

// The chunks of a PNG file in order; throws std::runtime_error for a
// missing signature or a chunk that runs past the end.
std::vector<PngChunk> ReadPngChunks(std::span<const uint8_t> file);

// CRC-32 computed bit by bit (reflected 0xEDB88320), independent of zlib's
// table.
uint32_t ReferenceCrc32(std::span<const uint8_t> bytes);

// The chunk's CRC over type and data.
uint32_t ChunkCrc(const PngChunk& chunk);

// A zlib stream inflated with zlib; throws std::runtime_error when it is
// not one complete, valid stream.
std::vector<uint8_t> Inflate(std::span<const uint8_t> compressed);

std::span<const uint8_t> AsBytes(const std::string& text);

}  // namespace orvtest
