/*
 * Builds the standard Huffman tables, and any table from its lines, by assigning canonical prefix
 * codes, and decodes integers by matching those codes bit by bit from the shared stream reader. A
 * table is a vector of lines sorted by prefix length and closed by an end line. DecodeInt relies
 * on both properties, so tables must come from BuildTable. Special lines are told apart by
 * rangeLength: out-of-band, a lower range that subtracts a 32-bit value, or an upper range that
 * adds one.
 */
#include "PdxJBIG2Huffman.h"

#include <algorithm>
#include <array>
#include <span>

namespace orv::pdx {
namespace {

// Short names keep the tables readable: O marks a line as out-of-band, L as the lower range below
// rangeLow, and U as the 32-bit upper range.
constexpr int32_t O = kHuffmanOOB;
constexpr int32_t L = kHuffmanLowerRange;
constexpr int32_t U = kHuffmanUpperRange;

// {range low, prefix length, range length}; codes come from BuildTable.
struct TStandardLine {
  // An ordinary line covers rangeLow to rangeLow + 2^rangeLength - 1. In the first table, {16, 2,
  // 8} covers 16 to 271, and the next line starts at 272.
  int32_t rangeLow, prefixLength, rangeLength;
};

// Among lines of equal prefix length, this listed order fixes which line gets the smaller code,
// because BuildTable sorts stably.
constexpr TStandardLine kB1[] = {{0, 1, 4}, {16, 2, 8}, {272, 3, 16}, {65808, 3, U}};
constexpr TStandardLine kB2[] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 3}, {11, 5, 6}, {75, 6, U}, {0, 6, O}};
constexpr TStandardLine kB3[] = {{-256, 8, 8}, {0, 1, 0},    {1, 2, 0},  {2, 3, 0}, {3, 4, 3},
                                 {11, 5, 6},   {-257, 8, L}, {75, 7, U}, {0, 6, O}};
constexpr TStandardLine kB4[] = {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 3}, {12, 5, 6}, {76, 5, U}};
constexpr TStandardLine kB5[] = {{-255, 7, 8}, {1, 1, 0},    {2, 2, 0}, {3, 3, 0}, {4, 4, 3},
                                 {12, 5, 6},   {-256, 7, L}, {76, 6, U}};
constexpr TStandardLine kB6[] = {{-2048, 5, 10}, {-1024, 4, 9}, {-512, 4, 8},  {-256, 4, 7}, {-128, 5, 6},
                                 {-64, 5, 5},    {-32, 4, 5},   {0, 2, 7},     {128, 3, 7},  {256, 3, 8},
                                 {512, 4, 9},    {1024, 4, 10}, {-2049, 6, L}, {2048, 6, U}};
constexpr TStandardLine kB7[] = {{-1024, 4, 9}, {-512, 3, 8},  {-256, 4, 7},  {-128, 5, 6},  {-64, 5, 5},
                                 {-32, 4, 5},   {0, 4, 5},     {32, 5, 5},    {64, 5, 6},    {128, 4, 7},
                                 {256, 3, 8},   {512, 3, 9},   {1024, 3, 10}, {-1025, 5, L}, {2048, 5, U}};
constexpr TStandardLine kB8[] = {{-15, 8, 3}, {-7, 9, 1},  {-5, 8, 1},   {-3, 9, 0},    {-2, 7, 0},   {-1, 4, 0},
                                 {0, 2, 1},   {2, 5, 0},   {3, 6, 0},    {4, 3, 4},     {20, 6, 1},   {22, 4, 4},
                                 {38, 4, 5},  {70, 5, 6},  {134, 5, 7},  {262, 6, 7},   {390, 7, 8},  {646, 6, 10},
                                 {-16, 9, L}, {1670, 9, U}, {0, 2, O}};
constexpr TStandardLine kB9[] = {{-31, 8, 4}, {-15, 9, 2},  {-11, 8, 2},  {-7, 9, 1},   {-5, 7, 1},   {-3, 4, 1},
                                 {-1, 3, 1},  {1, 3, 1},    {3, 5, 1},    {5, 6, 1},    {7, 3, 5},    {39, 6, 2},
                                 {43, 4, 5},  {75, 4, 6},   {139, 5, 7},  {267, 5, 8},  {523, 6, 8},  {779, 7, 9},
                                 {1291, 6, 11}, {-32, 9, L}, {3339, 9, U}, {0, 2, O}};
constexpr TStandardLine kB10[] = {{-21, 7, 4},  {-5, 8, 0},    {-4, 7, 0},   {-3, 5, 0},   {-2, 2, 2},   {2, 5, 0},
                                  {3, 6, 0},    {4, 7, 0},     {5, 8, 0},    {6, 2, 6},    {70, 5, 5},   {102, 6, 5},
                                  {134, 6, 6},  {198, 6, 7},   {326, 6, 8},  {582, 6, 9},  {1094, 6, 10}, {2118, 7, 11},
                                  {-22, 8, L},  {4166, 8, U},  {0, 2, O}};
constexpr TStandardLine kB11[] = {{1, 1, 0},  {2, 2, 1},  {4, 4, 0},  {5, 4, 1},  {7, 5, 1},  {9, 5, 2}, {13, 6, 2},
                                  {17, 7, 2}, {21, 7, 3}, {29, 7, 4}, {45, 7, 5}, {77, 7, 6}, {141, 7, U}};
constexpr TStandardLine kB12[] = {{1, 1, 0},  {2, 2, 0},  {3, 3, 1},  {5, 5, 0},  {6, 5, 1},  {8, 6, 1}, {10, 7, 0},
                                  {11, 7, 1}, {13, 7, 2}, {17, 7, 3}, {25, 7, 4}, {41, 8, 5}, {73, 8, U}};
constexpr TStandardLine kB13[] = {{1, 1, 0},  {2, 3, 0},  {3, 4, 0},  {4, 5, 0},  {5, 4, 1},  {7, 3, 3}, {15, 6, 1},
                                  {17, 6, 2}, {21, 6, 3}, {29, 6, 4}, {45, 6, 5}, {77, 7, 6}, {141, 7, U}};
constexpr TStandardLine kB14[] = {{-2, 3, 0}, {-1, 3, 0}, {0, 1, 0}, {1, 3, 0}, {2, 3, 0}};
constexpr TStandardLine kB15[] = {{-24, 7, 4}, {-8, 6, 2}, {-4, 5, 1}, {-2, 4, 0},  {-1, 3, 0},  {0, 1, 0},  {1, 3, 0},
                                  {2, 4, 0},   {3, 5, 1},  {5, 6, 2},  {9, 7, 4},   {-25, 7, L}, {25, 7, U}};

// Table number n sits at index n - 1.
constexpr std::array<std::span<const TStandardLine>, kStandardHuffmanTables> kStandardTables = {
    kB1, kB2, kB3, kB4, kB5, kB6, kB7, kB8, kB9, kB10, kB11, kB12, kB13, kB14, kB15};

}  // namespace

THuffmanTableArray StandardHuffmanTable(int number) {
  // Numbers outside 1 to 15 throw instead of indexing past the array.
  if (number < 1 || number > kStandardHuffmanTables) throw EDecodeError("no standard Huffman table");
  THuffmanTableArray lines;
  for (const TStandardLine& line : kStandardTables[static_cast<size_t>(number - 1)])
    lines.push_back({line.rangeLow, line.prefixLength, line.rangeLength, 0});
  return THuffmanDecoder::BuildTable(std::move(lines));
}

THuffmanTableArray THuffmanDecoder::BuildTable(THuffmanTableArray lines) {
  // A line with a prefix length of 0 or less has no code and could never match, so it is dropped.
  std::erase_if(lines, [](const THuffmanLine& line) { return line.prefixLength <= 0; });
  // The sort is stable, so lines of equal length keep their given order, which decides which of
  // them gets the smaller code.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const THuffmanLine& a, const THuffmanLine& b) { return a.prefixLength < b.prefixLength; });
  uint32_t code = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each canonical code is one past the previous code, shifted left by the growth in length.
    // Lengths 1, 2, 3, 3 give 0, 10, 110 and 111, that is 0, 2, 6 and 7.
    if (i > 0) code = (code + 1) << (lines[i].prefixLength - lines[i - 1].prefixLength);
    lines[i].prefixCode = code;
  }
  // The end line stops DecodeInt; its code is never compared.
  lines.push_back({0, 0, kHuffmanEnd, 0});
  return lines;
}

std::optional<int64_t> THuffmanDecoder::DecodeInt(const THuffmanTableArray& table) {
  uint32_t code = 0;
  int32_t length = 0;
  // Lines go by ascending prefix length, so bits are read only as far as the current line needs,
  // and the running code is compared at that length; with canonical codes the first match is the
  // code word. Reading 10 and then 8 bits holding 5 against the first standard table gives 16 + 5
  // = 21.
  for (const THuffmanLine& line : table) {
    // Reaching the end line means no code matched; the bits read so far stay consumed.
    if (line.rangeLength == kHuffmanEnd) break;
    while (length < line.prefixLength) {
      code = code << 1 | ReadBit();
      ++length;
    }
    if (code != line.prefixCode) continue;
    if (line.rangeLength == kHuffmanOOB) return std::nullopt;
    // The lower range counts down: rangeLow minus a 32-bit value, computed in 64 bits so it cannot
    // wrap.
    if (line.rangeLength == kHuffmanLowerRange) return int64_t{line.rangeLow} - ReadBits(32);
    if (line.rangeLength == 0) return line.rangeLow;
    // This branch also serves the upper range, whose rangeLength is 32; the sum is computed in 64
    // bits.
    return int64_t{line.rangeLow} + ReadBits(line.rangeLength);
  }
  return std::nullopt;
}

}  // namespace orv::pdx
