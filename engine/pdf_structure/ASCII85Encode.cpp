/*
 * Encodes the leading bytes of a source stream as ASCII85. EncodeTo gathers up to count bytes in
 * kPiece-sized reads, then writes each four-byte group as five characters, or as "z" when all four
 * bytes are zero. A trailing group of n bytes becomes n + 1 characters, and no end marker is
 * written.
 */
#include "ASCII85Encode.h"

#include <algorithm>
#include <vector>

#include "Stream.h"
#include "StreamExceptions.h"

namespace orv {

namespace {

constexpr int32_t kPiece = 1024;

// Writes the first `characters` base-85 digits of a big-endian group.
int32_t WriteGroup(TovStream& destination, const uint8_t* bytes, int32_t characters) {
  uint32_t value = 0;
  for (int32_t i = 0; i < 4; ++i) value = (value << 8) | bytes[i];
  // "z" is written only for complete groups; an all-zero tail still writes its digits.
  if (value == 0 && characters == 5) return destination.WriteChar('z');
  char digits[5];
  // The least significant digit goes last: value 1 gives four "!" followed by a double quote.
  for (int32_t i = 4; i >= 0; --i, value /= 85) digits[i] = static_cast<char>('!' + value % 85);
  int32_t written = 0;
  for (int32_t i = 0; i < characters; ++i) written += destination.WriteChar(static_cast<uint8_t>(digits[i]));
  return written;
}

}  // namespace

// Reads count bytes from the source's beginning (count 0 reads nothing);
// answers the characters written.
int32_t TovASCII85Encode::EncodeTo(TovStream& destination, int32_t count) {
  if (!source_) throw StreamExceptions::ExInvalidStream();
  source_->SetPos(0, TSeekOrigin::Beginning);
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> piece(kPiece);
  while (static_cast<int32_t>(bytes.size()) < count) {
    int32_t n = source_->ReadBuffer(piece.data(), std::min(kPiece, count - static_cast<int32_t>(bytes.size())));
    // A short or failing source stops the gathering, so the output covers only the bytes actually
    // read.
    if (n <= 0) break;
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + n);
  }
  int32_t written = 0;
  size_t whole = bytes.size() / 4 * 4;
  for (size_t i = 0; i < whole; i += 4) written += WriteGroup(destination, &bytes[i], 5);
  if (size_t rest = bytes.size() - whole; rest > 0) {
    // The tail is zero-padded to a full group. Writing rest + 1 digits lets a decoder that pads
    // with "u" recover the same rest bytes.
    uint8_t last[4] = {};
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(whole), bytes.end(), last);
    written += WriteGroup(destination, last, static_cast<int32_t>(rest) + 1);
  }
  return written;
}

}  // namespace orv
