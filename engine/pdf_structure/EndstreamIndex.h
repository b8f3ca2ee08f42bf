#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace orv {

class TStream;

// Where the keyword "endstream" stands in a file, found in one pass on first
// use: a stream whose /Length is wrong looks its end up here, so a file of
// many such streams is read once rather than once a stream.
class TovEndstreamIndex {
 public:
  // Where the data ends that the first keyword at or after from closes: the
  // keyword's offset less the end-of-line before it (ISO 32000-1, 7.3.8.1),
  // never before from. None when no keyword follows. A file other than the
  // one indexed is indexed afresh.
  std::optional<int64_t> DataEndAfter(TStream& file, int64_t from);
  // Bytes read from files to build the index.
  uint64_t GetBytesScanned() const { return bytesScanned_; }

 private:
  struct TKeyword {
    int64_t offset;
    int64_t dataEnd;
  };

  void Scan(TStream& file);

  const TStream* indexed_ = nullptr;
  std::vector<TKeyword> keywords_;
  uint64_t bytesScanned_ = 0;
};

}  // namespace orv
