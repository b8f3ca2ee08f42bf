/*
 * Picks a PNG file apart for tests. ReadPngChunks splits the bytes after the signature into
 * chunks, and ChunkCrc recomputes a chunk's CRC bit by bit so it can be compared with the stored
 * one. Inflate unpacks zlib data and insists on exactly one complete stream.
 */
#include "PngChunks.h"

#include <stdexcept>

#include <zlib.h>

namespace orvtest {

std::vector<PngChunk> ReadPngChunks(std::span<const uint8_t> file) {
  static const uint8_t kSignature[] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, file.begin())) throw std::runtime_error("no PNG signature");
  auto be32 = [&](size_t at) {
    return uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 | uint32_t{file[at + 2]} << 8 | file[at + 3];
  };
  std::vector<PngChunk> chunks;
  for (size_t at = 8; at < file.size();) {
    // Besides its data, each chunk needs 12 bytes: a 4-byte length, a 4-byte type and a 4-byte
    // CRC.
    if (file.size() - at < 12) throw std::runtime_error("chunk header cut");
    uint32_t length = be32(at);
    // The length is compared with what remains of the file, so a huge length cannot overflow at +
    // 12 + length.
    if (length > file.size() - at - 12) throw std::runtime_error("chunk data cut");
    PngChunk chunk;
    chunk.type.assign(file.begin() + at + 4, file.begin() + at + 8);
    chunk.data.assign(file.begin() + at + 8, file.begin() + at + 8 + length);
    chunk.crc = be32(at + 8 + length);
    chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  return chunks;
}

uint32_t ReferenceCrc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

uint32_t ChunkCrc(const PngChunk& chunk) {
  // The CRC covers the type and the data but not the length.
  std::vector<uint8_t> covered(chunk.type.begin(), chunk.type.end());
  covered.insert(covered.end(), chunk.data.begin(), chunk.data.end());
  return ReferenceCrc32(covered);
}

std::vector<uint8_t> Inflate(std::span<const uint8_t> compressed) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit");
  std::vector<uint8_t> out;
  uint8_t buffer[4096];
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  // Each round empties the 4096-byte buffer into out. Any status other than Z_OK, such as an end,
  // a data error or no progress, ends the loop.
  while (status == Z_OK) {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
  }
  // Bytes left after the stream end count as a failure, and so does a stream cut before its end.
  bool complete = status == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!complete) throw std::runtime_error("not one complete zlib stream");
  return out;
}

std::span<const uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace orvtest
