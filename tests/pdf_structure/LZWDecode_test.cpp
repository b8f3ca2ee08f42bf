#include "LZWDecode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "FilterTestHelpers.h"
#include "Limits.h"
#include "LZWStream.h"
#include "StreamExceptions.h"

namespace orv {
namespace {

using filtertest::Hex;
using filtertest::LzwCodes;
using filtertest::MemorySource;
using filtertest::ReadAll;

std::string Decode(std::string_view coded, int32_t earlyChange = 1, int32_t predictor = 1, int32_t colors = 1) {
  TovLZWStream stream(MemorySource(coded), predictor, 4, colors, 8, earlyChange);
  return ReadAll(stream);
}

// An LZW encoder of ISO 32000-1 7.4.4.2. mode "clear" emits a clear code when
// the table is full, "freeze" goes on with the full table; prints per case
// "name early hex(data) hex(coded)".
constexpr std::string_view kEncoder = R"PY(
import random
def encode(data, early, mode="clear", lead_clear=True):
    bits, nbits = 0, 0
    out = bytearray()
    def emit(code, width):
        nonlocal bits, nbits
        bits, nbits = (bits << width) | code, nbits + width
        while nbits >= 8:
            out.append((bits >> (nbits - 8)) & 255)
            nbits -= 8
        bits &= (1 << nbits) - 1
    def width_for(next_code):
        reach = next_code - 1 + early
        return 12 if reach >= 2048 else 11 if reach >= 1024 else 10 if reach >= 512 else 9
    def fresh():
        return {bytes([i]): i for i in range(256)}, 258
    table, nxt = fresh()
    if lead_clear:
        emit(256, 9)
    w = b""
    for b in data:
        wc = w + bytes([b])
        if wc in table:
            w = wc
            continue
        emit(table[w], width_for(nxt) if nxt > 258 else 9)
        if nxt < 4096:
            table[wc] = nxt
            nxt += 1
        elif mode == "clear":
            emit(256, 12)
            table, nxt = fresh()
        w = bytes([b])
    if w:
        emit(table[w], width_for(nxt) if nxt > 258 else 9)
        if nxt < 4096:
            nxt += 1
    emit(257, width_for(nxt) if nxt > 258 else 9)
    if nbits:
        out.append((bits << (8 - nbits)) & 255)
    return bytes(out)
rnd = random.Random(5)
text = b"".join(b"q 1 0 0 1 %d %d cm /Im%d Do Q\n" % (i, i * 3, i % 7) for i in range(1500))
noise = bytes(rnd.getrandbits(8) for _ in range(30000))
cases = {"text": text, "noise": noise, "runs": b"a" * 5000 + b"ab" * 3000, "tiny": b"x", "empty": b"",
         "mixed": noise[:9000] + text[:40000] + noise[9000:]}
for name, data in cases.items():
    for early in (0, 1):
        print(name + "-clear", early, data.hex() or "-", encode(data, early).hex())
        print(name + "-freeze", early, data.hex() or "-", encode(data, early, "freeze").hex())
print("no-lead-clear", 1, text.hex(), encode(text, 1, "clear", False).hex())
)PY";

TEST(LZWDecode, EncodedDataDecodesExactlyWithEitherEarlyChange) {
  std::istringstream lines(filtertest::RunPython(kEncoder));
  int cases = 0;
  for (std::string name, data, coded; ; ++cases) {
    int32_t early = 0;
    if (!(lines >> name >> early >> data >> coded)) break;
    if (data == "-") data.clear();
    std::string decoded = Decode(Hex(coded), early);
    EXPECT_TRUE(decoded == Hex(data)) << name << " early " << early << ": " << decoded.size() << " bytes";
    if (early == 1) {
      EXPECT_TRUE(Decode(Hex(coded), INT32_MAX) == Hex(data)) << name << ": any value but 0 counts as 1";
    }
    // Past 511 entries the widths change one code apart: the other setting
    // loses the thread.
    if (coded.size() > 4000) {
      EXPECT_FALSE(Decode(Hex(coded), 1 - early) == Hex(data)) << name;
    }
  }
  EXPECT_EQ(cases, 6 * 4 + 1);
}

TEST(LZWDecode, HandWrittenCodes) {
  struct {
    std::string coded;
    std::string expected;
    const char* why;
  } cases[] = {
      {LzwCodes({256, 'A', 'B', 258, 257}), "ABAB", "entry 258 is AB"},
      {LzwCodes({'A', 'B', 257}), "AB", "no leading clear code"},
      {LzwCodes({'A', 258, 257}), "AAA", "code equal to the next code: previous string and its first byte"},
      {LzwCodes({'A', 'B', 300, 'C', 257}), "AB", "a code above the next code ends the data"},
      {LzwCodes({'A', 'B', 256, 'C', 258, 257}), "ABCCC", "the code after a clear adds no entry: 258 is the next"},
      {LzwCodes({'A', 'B', 256, 'C', 'D', 258, 257}), "ABCDCD", "entries start again at 258 after a clear"},
      {LzwCodes({256, 258, 257}), "", "code 258 right after a clear names nothing"},
      {LzwCodes({'A', 257, 'B'}), "A", "257 ends the data"},
      {LzwCodes({'A', 'B'}).substr(0, 2), "A", "the source ending inside a code ends the data"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.coded), c.expected) << c.why;
}

TEST(LZWDecode, PredictorWorksOnTheDecodedBytes) {
  // TIFF predictor, four columns of one 8-bit component.
  EXPECT_EQ(Decode(LzwCodes({1, 1, 1, 1, 257}), 1, 2), Hex("01 02 03 04"));
}

TEST(LZWDecode, ResetWithoutSourceRaisesInvalidStream) {
  TovLZWStream stream(nullptr, 1, 1, 1, 8, 1);
  EXPECT_THROW(stream.Reset(), StreamExceptions::ExInvalidStream);
}

// Zeros behind a full table: one 12-bit code stands for 3839 of them, more
// than the ratio the budget allows; repeats such codes follow the codes that
// fill the table. Early change 1.
std::string ZeroRuns(int repeats) {
  auto width = [](int nextCode) {
    const int reach = nextCode + 1;
    return reach >= 2048 ? 12 : reach >= 1024 ? 11 : reach >= 512 ? 10 : 9;
  };
  filtertest::TCodeWriter writer;
  writer.Put(256, 9);
  writer.Put(0, 9);
  // Each names the entry it defines: one zero more.
  for (int code = 258; code < 4096; ++code) writer.Put(code, width(code));
  for (int i = 0; i < repeats; ++i) writer.Put(4095, 12);
  writer.Put(257, 12);
  return writer.Bytes();
}

TEST(LZWDecode, OutputStopsAtTheDecodeBudget) {
  constexpr size_t kLongest = 4095 - 258 + 2;  // entries 258..4095 hold 2..3839 zeros
  const std::string small = ZeroRuns(3);
  EXPECT_TRUE(Decode(small) == std::string(kLongest * (kLongest + 1) / 2 + 3 * kLongest, '\0')) << "the runs decode";

  // About 88 MiB of zeros from 38 KB: the floor is the budget.
  const std::string coded = ZeroRuns(22000);
  ASSERT_LT(coded.size() * limits::kDecodeRatio, limits::kDecodeFloor);
  const size_t size = Decode(coded).size();
  EXPECT_GE(size, limits::kDecodeFloor - kLongest);  // the string that would cross is dropped
  EXPECT_LE(size, limits::kDecodeFloor);
}

}  // namespace
}  // namespace orv
