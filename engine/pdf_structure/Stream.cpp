/*
 * Default TovStream behaviour built on GetChar and Write. Counted reads loop GetChar until n bytes
 * or the end. The string and stream helpers go through a temporary buffer whose allocation
 * failures become ExOutofMemory. Optional operations default to doing nothing and answer 0, -1 or
 * nullptr.
 */
#include "Stream.h"

#include <algorithm>
#include <new>
#include <vector>

#include "StreamExceptions.h"

namespace orv {

namespace {

// A temporary byte buffer; allocation failure is the engine's own error.
std::vector<uint8_t> MakeBuffer(int32_t n) {
  try {
    return std::vector<uint8_t>(static_cast<size_t>(std::max(n, 0)), 0);
  } catch (const std::bad_alloc&) {
    throw StreamExceptions::ExOutofMemory();
  } catch (const std::length_error&) {
    throw StreamExceptions::ExOutofMemory();
  }
}

}  // namespace

int32_t TovStream::ReadBuffer(uint8_t* buffer, int32_t n) {
  int32_t count = 0;
  while (count < n) {
    int32_t c = GetChar();
    if (c < 0) break;
    buffer[count++] = static_cast<uint8_t>(c);
  }
  return count;
}

int32_t TovStream::ReadString(std::string& text, int32_t n) {
  if (n < 0 || static_cast<size_t>(n) > text.size()) throw StreamExceptions::ExInvalidBuffer();
  std::vector<uint8_t> bytes = MakeBuffer(n);
  int32_t count = ReadBuffer(bytes.data(), n);
  // The whole zeroed buffer is copied, so the characters after the last byte read become 0.
  std::copy(bytes.begin(), bytes.end(), text.begin());
  return count;
}

int32_t TovStream::ReadToStream(TovStream& target, int32_t n) {
  std::vector<uint8_t> bytes = MakeBuffer(n);
  int32_t count = ReadBuffer(bytes.data(), n);
  // Only the bytes actually read are written, even when there are fewer than n.
  target.Write(bytes.data(), count);
  return count;
}

int32_t TovStream::WriteString(std::string_view text) {
  std::vector<uint8_t> bytes = MakeBuffer(static_cast<int32_t>(text.size()));
  std::copy(text.begin(), text.end(), bytes.begin());
  return Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

int32_t TovStream::WriteChar(uint8_t) { return 0; }

int32_t TovStream::EncodeTo(TovStream&, int32_t) { return 0; }

TStream* TovStream::GetStream() { return nullptr; }

void TovStream::Close() {}

void TovStream::GetLine(uint8_t* buffer, int32_t n) {
  // At the end already, the buffer is left untouched.
  if (LookChar() < 0) return;
  for (int32_t i = 1; i <= n; ++i) {
    int32_t c = GetChar();
    if (c < 0 || c == '\n') return;
    if (c == '\r' && LookChar() == '\n') return;
    buffer[i] = static_cast<uint8_t>(c);
  }
}

int32_t TovStream::GetRawChar() { return -1; }

int32_t TovStream::CopyFrom(TovStream& source, int32_t count) {
  // With no count, the platform stream's size sizes the first buffer; for example, count 0 over a
  // 1000-byte file allocates 1000 bytes.
  if (count <= 0 && source.GetStream()) count = static_cast<int32_t>(source.GetStream()->GetSize());
  std::vector<uint8_t> bytes = MakeBuffer(count);
  size_t used = 0;
  for (int32_t c = source.GetChar(); c >= 0; c = source.GetChar()) {
    // A full buffer grows by 100 bytes at a time, so a source longer than the estimate still loses
    // no byte.
    if (used == bytes.size()) {
      try {
        bytes.resize(bytes.size() + 100);
      } catch (const std::bad_alloc&) {
        throw StreamExceptions::ExOutofMemory();
      }
    }
    bytes[used++] = static_cast<uint8_t>(c);
  }
  return Write(bytes.data(), static_cast<int32_t>(used));
}

}  // namespace orv
