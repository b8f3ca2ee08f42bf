#include "ASCIIHexEncode.h"

#include "Stream.h"
#include "StreamExceptions.h"

namespace orv {

namespace {

constexpr int32_t kBytesPerLine = 64;

}  // namespace

// count 0 encodes up to the end of the source; answers the characters written.
int32_t TovASCIIHexEncode::EncodeTo(TovStream& destination, int32_t count) {
  if (!source_) throw StreamExceptions::ExInvalidStream();
  static constexpr char kDigits[] = "0123456789ABCDEF";
  int32_t written = 0;
  for (int32_t done = 0; count == 0 || done < count; ++done) {
    int32_t c = source_->GetChar();
    if (c < 0) break;
    if (done > 0 && done % kBytesPerLine == 0) written += destination.WriteChar('\r');
    const char pair[2] = {kDigits[c >> 4], kDigits[c & 15]};
    written += destination.WriteString(std::string_view(pair, 2));
  }
  return written + destination.WriteString(">");
}

}  // namespace orv
