#include "EndstreamIndex.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "Streams.h"

namespace orv {

namespace {

constexpr std::string_view kKeyword = "endstream";
constexpr int32_t kChunk = 1 << 16;
// Bytes kept from one chunk before the next: a keyword split between the
// two, and the end-of-line before it.
constexpr size_t kOverlap = kKeyword.size() + 1;

// Bytes of the end-of-line that ends text just before at (CR LF, LF or CR).
int64_t EndOfLineBefore(std::string_view text, size_t at) {
  if (at >= 2 && text.substr(at - 2, 2) == "\r\n") return 2;
  return at >= 1 && (text[at - 1] == '\n' || text[at - 1] == '\r') ? 1 : 0;
}

}  // namespace

std::optional<int64_t> TovEndstreamIndex::DataEndAfter(TStream& file, int64_t from) {
  if (indexed_ != &file) Scan(file);
  const auto found = std::lower_bound(keywords_.begin(), keywords_.end(), from,
                                      [](const TKeyword& keyword, int64_t at) { return keyword.offset < at; });
  if (found == keywords_.end()) return std::nullopt;
  return std::max(found->dataEnd, from);
}

void TovEndstreamIndex::Scan(TStream& file) {
  indexed_ = &file;
  keywords_.clear();
  const int64_t restore = file.GetPosition();
  file.SetPosition(0);
  std::string window;
  int64_t windowStart = 0;
  std::string chunk(kChunk, '\0');
  for (int32_t read = file.Read(chunk.data(), kChunk); read > 0; read = file.Read(chunk.data(), kChunk)) {
    bytesScanned_ += static_cast<uint64_t>(read);
    window.append(chunk, 0, static_cast<size_t>(read));
    for (size_t at = window.find(kKeyword); at != std::string::npos; at = window.find(kKeyword, at + 1)) {
      const int64_t offset = windowStart + static_cast<int64_t>(at);
      // The overlap may hold a keyword found in the chunk before.
      if (!keywords_.empty() && keywords_.back().offset >= offset) continue;
      keywords_.push_back({offset, offset - EndOfLineBefore(window, at)});
    }
    const size_t keep = std::min(window.size(), kOverlap);
    windowStart += static_cast<int64_t>(window.size() - keep);
    window.erase(0, window.size() - keep);
  }
  file.SetPosition(restore);
}

}  // namespace orv
