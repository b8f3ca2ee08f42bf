/*
 * Builds at compile time a 256-entry table from each byte to one UTF-16 unit, starting from
 * identity and overwriting only the bytes that differ; Table hands it out and Decode maps a byte
 * string through it.
 */
#include "PdfDocEncoding.h"

namespace orv::pdfdoc {

namespace {

constexpr std::array<uint16_t, 256> Build() {
  std::array<uint16_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint16_t>(i);
  table[0x16] = 0x0017;
  constexpr uint16_t k18[] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
  constexpr uint16_t k80[] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044,
                              0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018,
                              0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,
                              0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD};
  // Bytes 0x18..0x1F and 0x80..0x9F take their values from these arrays in order; every other byte
  // keeps its own value unless set singly below.
  for (int i = 0; i < 8; ++i) table[0x18 + i] = k18[i];
  for (int i = 0; i < 32; ++i) table[0x80 + i] = k80[i];
  table[0x7F] = 0xFFFD;
  table[0xA0] = 0x20AC;
  table[0xAD] = 0xFFFD;
  return table;
}

constexpr std::array<uint16_t, 256> kTable = Build();

}  // namespace

const std::array<uint16_t, 256>& Table() { return kTable; }

std::u16string Decode(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  // Reading each byte as unsigned char keeps bytes above 0x7F from indexing negatively, and each
  // byte gives exactly one unit, so the output length always equals the input length.
  for (unsigned char b : bytes) text.push_back(static_cast<char16_t>(kTable[b]));
  return text;
}

}  // namespace orv::pdfdoc
