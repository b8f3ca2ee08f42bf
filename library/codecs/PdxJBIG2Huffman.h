#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "PdxJBIG2Reader.h"

namespace orv::pdx {

// One line of a Huffman table; rangeLength also marks the special lines.
struct THuffmanLine {
  int32_t rangeLow = 0;
  int32_t prefixLength = 0;
  int32_t rangeLength = 0;
  uint32_t prefixCode = 0;
};
using THuffmanTableArray = std::vector<THuffmanLine>;

inline constexpr int32_t kHuffmanEnd = -1;
inline constexpr int32_t kHuffmanOOB = -2;
inline constexpr int32_t kHuffmanLowerRange = -3;
inline constexpr int32_t kHuffmanUpperRange = 32;

// The standard tables B.1 to B.15, by number; codes assigned.
THuffmanTableArray StandardHuffmanTable(int number);
inline constexpr int kStandardHuffmanTables = 15;

// Huffman-coded integers and raw bits from the reader shared with the stream.
class THuffmanDecoder {
 public:
  explicit THuffmanDecoder(TStreamReader& reader) : reader_(reader) {}

  // Empty for OOB, and for a code that matches no line.
  std::optional<int64_t> DecodeInt(const THuffmanTableArray& table);
  uint32_t ReadBit() { return reader_.ReadBit(); }
  uint32_t ReadBits(int count) { return reader_.ReadBits(count); }
  void AlignToByte() { reader_.AlignToByte(); }
  TStreamReader& Reader() { return reader_; }

  // Orders the lines by prefix length, drops those of length 0, assigns the
  // canonical codes and ends the table.
  static THuffmanTableArray BuildTable(THuffmanTableArray lines);

 private:
  TStreamReader& reader_;
};

}  // namespace orv::pdx
