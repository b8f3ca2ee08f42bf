/*
 * Checks that Flate and LZW streams given predictor parameters rebuild the exact image rows. An
 * embedded Python script builds random images and their PNG-predicted (10 to 15) and
 * TIFF-predicted (2) forms. Each predicted form is deflated, read back through TovFlateStream and
 * compared with the image. Hand-made rows pin down tag handling, partial rows, and the parameters
 * that switch prediction off. A last test reads each stream twice to check that a reset starts
 * from fresh rows.
 */
#include "Predictor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include "FilterTestHelpers.h"
#include "FlateStream.h"
#include "LZWStream.h"
#include "Limits.h"

namespace orv {
namespace {

using filtertest::Deflate;
using filtertest::Hex;
using filtertest::LzwCodes;
using filtertest::MemorySource;
using filtertest::ReadAll;

// Predictor, Columns, Colors and BitsPerComponent, in the order the stream constructors take them.
struct TParams {
  int32_t predictor;
  int32_t columns;
  int32_t colors;
  int32_t bits;
};

// The predicted bytes are deflated first, so the stream inflates them and then undoes the
// prediction. The result is every byte ReadAll gets out.
std::string Unpredict(const std::string& predicted, TParams p) {
  TovFlateStream stream(MemorySource(Deflate(predicted)), p.predictor, p.columns, p.colors, p.bits);
  return ReadAll(stream);
}

// Prints, per case, "predictor columns colors bits hex(image) hex(predicted)".
constexpr std::string_view kPredictedImages = R"PY(
import random
rnd = random.Random(3)
def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)
def png(raw, rowlen, bpp, tags):
    prev, out = bytes(rowlen), b""
    for r in range(len(raw) // rowlen):
        row, tag = raw[r * rowlen:(r + 1) * rowlen], tags[r % len(tags)]
        enc = bytearray()
        for x in range(rowlen):
            a = row[x - bpp] if x >= bpp else 0
            c = prev[x - bpp] if x >= bpp else 0
            guess = [0, a, prev[x], (a + prev[x]) // 2, paeth(a, prev[x], c)][tag] if tag < 5 else 0
            enc.append((row[x] - guess) & 255)
        out += bytes([tag]) + bytes(enc)
        prev = row
    return out
def tiff(raw, rowlen, columns, colors, bits):
    out = b""
    for r in range(len(raw) // rowlen):
        value = int.from_bytes(raw[r * rowlen:(r + 1) * rowlen], "big")
        total = rowlen * 8
        n = columns * colors
        samples = [(value >> (total - (k + 1) * bits)) & ((1 << bits) - 1) for k in range(n)]
        diff = [samples[k] if k < colors else (samples[k] - samples[k - colors]) % (1 << bits) for k in range(n)]
        pad = value & ((1 << (total - n * bits)) - 1)
        packed = pad
        for k in range(n):
            packed |= diff[k] << (total - (k + 1) * bits)
        out += packed.to_bytes(rowlen, "big")
    return out
shapes = [(7, 1, 8), (5, 3, 8), (3, 4, 16), (13, 1, 1), (5, 2, 4), (9, 1, 2), (2, 3, 16), (33, 1, 8)]
pngtags = {10: [0], 11: [1], 12: [2], 13: [3], 14: [4], 15: [0, 1, 2, 3, 4, 5, 200]}
for columns, colors, bits in shapes:
    rowlen = (columns * colors * bits + 7) // 8
    bpp = max(1, (colors * bits + 7) // 8)
    raw = bytes(rnd.choice([rnd.getrandbits(8), 0, 255, 17]) for _ in range(rowlen * 6))
    for predictor, tags in pngtags.items():
        print(predictor, columns, colors, bits, raw.hex(), png(raw, rowlen, bpp, tags).hex())
    print(2, columns, colors, bits, raw.hex(), tiff(raw, rowlen, columns, colors, bits).hex())
)PY";

TEST(StreamPredictor, PngAndTiffPredictedRowsDecodeExactly) {
  // Each output line is one case. The image and its predicted form are hex, and the predicted form
  // carries a tag byte before each row for PNG predictors.
  std::istringstream lines(filtertest::RunPython(kPredictedImages));
  int cases = 0;
  for (std::string image, predicted; ; ++cases) {
    TParams p{};
    // The read fails only once the script's output is used up, which ends the loop.
    if (!(lines >> p.predictor >> p.columns >> p.colors >> p.bits >> image >> predicted)) break;
    EXPECT_EQ(Unpredict(Hex(predicted), p), Hex(image))
        << "predictor " << p.predictor << " columns " << p.columns << " colors " << p.colors << " bits " << p.bits;
  }
  // 8 shapes times (6 PNG predictors plus 1 TIFF) gives 56. This catches a script that printed
  // fewer lines than expected.
  EXPECT_EQ(cases, 8 * 7);
}

// Each PNG row here is 3 bytes plus a tag byte. For example, in the Up case the first row 01 02 03
// adds to a zero row, and the second row 01 01 01 adds to it to give 02 03 04. Predictor 15 with
// tag 7 copies 09 09 as it stands. The TIFF case adds each byte to the one three places left:
// 01+01=02. With 6 bytes, only one 4-byte row is complete. Zero or oversized parameters pass the
// bytes through untouched.
TEST(StreamPredictor, HandMadeRows) {
  struct {
    TParams params;
    std::string predicted;
    std::string expected;
    const char* why;
  } cases[] = {
      {{12, 3, 1, 8}, Hex("02 01 02 03 02 01 01 01"), Hex("01 02 03 02 03 04"), "Up adds the byte above"},
      {{10, 3, 1, 8}, Hex("00 01 02 03 00 04 05 06"), Hex("01 02 03 04 05 06"), "rows of predictor 10 carry a tag"},
      {{15, 2, 1, 8}, Hex("01 05 05 07 09 09"), Hex("05 0A 09 09"), "a tag of 5 or more copies the row"},
      {{2, 2, 3, 8}, Hex("01 02 03 01 01 01"), Hex("01 02 03 02 03 04"), "TIFF adds the byte three places left"},
      {{12, 3, 1, 8}, Hex("02 01 02 03 02 01"), Hex("01 02 03"), "a partial last row is dropped"},
      {{12, 0, 1, 8}, Hex("02 01 02 03"), Hex("02 01 02 03"), "Columns 0 drops the predictor"},
      {{12, 3, 0, 8}, Hex("02 01 02 03"), Hex("02 01 02 03"), "Colors 0 drops the predictor"},
      {{12, 3, 1, 0}, Hex("02 01 02 03"), Hex("02 01 02 03"), "BitsPerComponent 0 drops the predictor"},
      {{12, 3, limits::kMaxColorComponents + 1, 8}, Hex("02 01"), Hex("02 01"), "too many colours"},
      {{12, 3, 1, limits::kMaxBitsPerComponent * 2}, Hex("02 01"), Hex("02 01"), "samples wider than 16 bits"},
      {{12, 1 << 30, 4, 16}, Hex("02 01"), Hex("02 01"), "a row larger than the row limit"},
      {{12, 1 << 30, 32, 16}, Hex("02 01"), Hex("02 01"), "a row size that overflows"},
  };
  for (const auto& c : cases) EXPECT_EQ(Unpredict(c.predicted, c.params), c.expected) << c.why;
}

// One colour of 8 bits makes the row exactly the row limit in bytes, plus one tag byte. Under Sub,
// each zero byte adds its left neighbour, so the 7 carries through to the last byte.
TEST(StreamPredictor, RowAtTheRowLimitIsKept) {
  const int32_t columns = static_cast<int32_t>(limits::kMaxPredictorRowBytes);
  std::string predicted(static_cast<size_t>(columns) + 1, '\0');
  predicted[0] = 1;  // Sub
  predicted[1] = 7;
  std::string out = Unpredict(predicted, {12, columns, 1, 8});
  ASSERT_EQ(out.size(), static_cast<size_t>(columns));
  EXPECT_EQ(out.back(), 7);
}

// The second pass must not start from the rows of the first, whichever
// filter feeds the predictor.
TEST(StreamPredictor, SecondReadAfterResetGivesTheSameRows) {
  using TMaker = std::function<std::unique_ptr<TovStream>(TParams)>;
  // Both filters yield the same predicted bytes, 02 01 02 03 02 01 01 01. In the LZW list, 257 is
  // the end-of-data code.
  const std::pair<const char*, TMaker> filters[] = {
      {"Flate",
       [](TParams p) {
         return std::make_unique<TovFlateStream>(MemorySource(Deflate(Hex("02 01 02 03 02 01 01 01"))), p.predictor,
                                                 p.columns, p.colors, p.bits);
       }},
      {"LZW",
       [](TParams p) {
         return std::make_unique<TovLZWStream>(MemorySource(LzwCodes({2, 1, 2, 3, 2, 1, 1, 1, 257})), p.predictor,
                                               p.columns, p.colors, p.bits, 1);
       }},
  };
  for (const auto& [name, make] : filters) {
    // These are Up, TIFF, and predictor 15 with one column of three colours, so each row is 3
    // bytes in every case.
    for (TParams p : {TParams{12, 3, 1, 8}, TParams{2, 3, 1, 8}, TParams{15, 1, 3, 8}}) {
      std::unique_ptr<TovStream> stream = make(p);
      std::string first = ReadAll(*stream);
      // An empty first pass would make the equality below pass trivially.
      EXPECT_FALSE(first.empty()) << name;
      EXPECT_EQ(ReadAll(*stream), first) << name << " predictor " << p.predictor;
    }
  }
}

}  // namespace
}  // namespace orv
