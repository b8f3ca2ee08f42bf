#include "PdxRunLength.h"

#include <algorithm>
#include <cstdint>

#include "PdxClaimedOutput.h"

namespace orv::pdx {

namespace {
constexpr unsigned kEndOfData = 128;
constexpr unsigned kRunBase = 257;
constexpr size_t kLongestRun = 128;
}  // namespace

std::string RunLengthDecode(std::string_view data, size_t maxOutput) {
  std::string out;
  // No input byte gives more than a longest run.
  const size_t most = data.size() > SIZE_MAX / kLongestRun ? SIZE_MAX : data.size() * kLongestRun;
  if (maxOutput != std::string::npos) ReserveClaimed(out, std::min(maxOutput, most));
  size_t pos = 0;
  while (pos < data.size() && out.size() < maxOutput) {
    const unsigned length = static_cast<uint8_t>(data[pos++]);
    if (length == kEndOfData) break;
    if (length < kEndOfData) {
      const size_t count = std::min<size_t>(length + 1, data.size() - pos);
      out.append(data.substr(pos, std::min(count, maxOutput - out.size())));
      pos += count;
      continue;
    }
    if (pos < data.size()) out.append(std::min<size_t>(kRunBase - length, maxOutput - out.size()), data[pos]);
    ++pos;
  }
  TrimClaimed(out);
  return out;
}

}  // namespace orv::pdx
