#include "RunLengthEncode.h"

#include <algorithm>
#include <vector>

#include "Stream.h"
#include "StreamExceptions.h"

namespace orv {

namespace {

constexpr size_t kMaxPacket = 128;

}  // namespace

// Produces at most count bytes of packets; answers what destination's Write
// answers.
int32_t TovRunLengthEncode::EncodeTo(TovStream& destination, int32_t count) {
  if (!source_) throw StreamExceptions::ExInvalidStream();
  const size_t limit = static_cast<size_t>(std::max(count, 0));
  std::vector<uint8_t> out;
  int32_t c = source_->GetChar();
  while (c >= 0 && out.size() < limit) {
    size_t run = 1;
    int32_t next = source_->GetChar();
    for (; next == c && run < kMaxPacket; next = source_->GetChar()) ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(static_cast<uint8_t>(c));
      c = next;
      continue;
    }
    // A literal packet ends just before a pair of equal bytes.
    std::vector<uint8_t> literal{static_cast<uint8_t>(c)};
    for (c = next; c >= 0 && literal.size() < kMaxPacket && source_->LookChar() != c; c = source_->GetChar())
      literal.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(literal.size() - 1));
    out.insert(out.end(), literal.begin(), literal.end());
  }
  out.resize(std::min(out.size(), limit));
  return destination.Write(out.data(), static_cast<int32_t>(out.size()));
}

}  // namespace orv
