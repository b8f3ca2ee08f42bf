#include "PdxRunLength.h"

#include <algorithm>
#include <cstdint>

#include "PdxClaimedOutput.h"

namespace orv::pdx {

namespace {
constexpr unsigned kEndOfData = 128;
constexpr unsigned kRunBase = 257;
constexpr size_t kLongestRun = 128;

// Walks the runs up to the end-of-data byte, the end of the data or
// maxOutput bytes of output, handing each literal (as it lies in data) and
// each repeat (count, byte) over, cut to what the output has room for;
// gives the bytes of data read.
template <typename Literal, typename Repeat>
size_t WalkRuns(std::string_view data, size_t maxOutput, Literal literal, Repeat repeat) {
  size_t pos = 0, written = 0;
  while (pos < data.size() && written < maxOutput) {
    const unsigned length = static_cast<uint8_t>(data[pos++]);
    if (length == kEndOfData) break;
    if (length < kEndOfData) {
      const size_t count = std::min<size_t>(length + 1, data.size() - pos);
      const size_t taken = std::min(count, maxOutput - written);
      literal(data.substr(pos, taken));
      written += taken;
      pos += count;
      continue;
    }
    if (pos == data.size()) break;  // a run without its byte
    const size_t count = std::min<size_t>(kRunBase - length, maxOutput - written);
    repeat(count, data[pos++]);
    written += count;
  }
  return pos;
}

}  // namespace

std::string RunLengthDecode(std::string_view data, size_t maxOutput) {
  std::string out;
  // No input byte gives more than a longest run.
  const size_t most = data.size() > SIZE_MAX / kLongestRun ? SIZE_MAX : data.size() * kLongestRun;
  if (maxOutput != std::string::npos) ReserveClaimed(out, std::min(maxOutput, most));
  WalkRuns(
      data, maxOutput, [&out](std::string_view bytes) { out.append(bytes); },
      [&out](size_t count, char byte) { out.append(count, byte); });
  TrimClaimed(out);
  return out;
}

size_t RunLengthDataLength(std::string_view data, size_t maxOutput) {
  return WalkRuns(data, maxOutput, [](std::string_view) {}, [](size_t, char) {});
}

}  // namespace orv::pdx
