#include "DCTDecode.h"

#include <algorithm>
#include <new>

#include "CheckedMath.h"
#include "Limits.h"
#include "Stream.h"
#include "StreamExceptions.h"

namespace orv {

namespace {

// T.81 Figure A.6: zig-zag position to row-major index.
constexpr std::array<uint8_t, 64> kZigZag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// Fixed-point constants of the inverse DCT, scaled by 4096.
constexpr int64_t kCos1 = 4017;     // cos(pi/16)
constexpr int64_t kSin1 = 799;      // sin(pi/16)
constexpr int64_t kCos3 = 3406;     // cos(3pi/16)
constexpr int64_t kSin3 = 2276;     // sin(3pi/16)
constexpr int64_t kCos6 = 1567;     // cos(6pi/16)
constexpr int64_t kSin6 = 3784;     // sin(6pi/16)
constexpr int64_t kSqrt2 = 5793;    // sqrt(2)
constexpr int64_t kSqrt1d2 = 2896;  // sqrt(1/2)

// Far beyond any real coefficient; keeps damaged data from overflowing.
constexpr int64_t kCoefficientBound = 1 << 20;

int32_t Bounded(int64_t value) {
  return static_cast<int32_t>(std::clamp(value, -kCoefficientBound, kCoefficientBound));
}

uint8_t Clip(int64_t value) { return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255)); }

// A pass over eight values of which only the first is non-zero: all eight
// become this.
int64_t DcPass(int64_t dc) { return (kSqrt2 * dc + 512) >> 10; }

// One 8-point pass of the Loeffler-Ligtenberg-Moschytz inverse DCT over
// p[0], p[stride], ... Each pass scales by 4 sqrt(2) x 16 / 8: rows and
// columns together by 32, which TransformBlock divides out once.
void Idct8(int64_t* p, int32_t stride) {
  auto at = [p, stride](int i) -> int64_t& { return p[i * stride]; };
  bool acZero = true;
  for (int i = 1; i < 8; ++i) acZero = acZero && at(i) == 0;
  if (acZero) {
    const int64_t dc = DcPass(at(0));
    for (int i = 0; i < 8; ++i) at(i) = dc;
    return;
  }
  // stage 4
  int64_t v0 = (kSqrt2 * at(0) + 128) >> 8;
  int64_t v1 = (kSqrt2 * at(4) + 128) >> 8;
  int64_t v2 = at(2);
  int64_t v3 = at(6);
  int64_t v4 = (kSqrt1d2 * (at(1) - at(7)) + 128) >> 8;
  int64_t v7 = (kSqrt1d2 * (at(1) + at(7)) + 128) >> 8;
  int64_t v5 = at(3) * 16;
  int64_t v6 = at(5) * 16;
  // stage 3
  int64_t t = (v0 - v1 + 1) >> 1;
  v0 = (v0 + v1 + 1) >> 1;
  v1 = t;
  t = (v2 * kSin6 + v3 * kCos6 + 128) >> 8;
  v2 = (v2 * kCos6 - v3 * kSin6 + 128) >> 8;
  v3 = t;
  t = (v4 - v6 + 1) >> 1;
  v4 = (v4 + v6 + 1) >> 1;
  v6 = t;
  t = (v7 + v5 + 1) >> 1;
  v5 = (v7 - v5 + 1) >> 1;
  v7 = t;
  // stage 2
  t = (v0 - v3 + 1) >> 1;
  v0 = (v0 + v3 + 1) >> 1;
  v3 = t;
  t = (v1 - v2 + 1) >> 1;
  v1 = (v1 + v2 + 1) >> 1;
  v2 = t;
  t = (v4 * kSin3 + v7 * kCos3 + 2048) >> 12;
  v4 = (v4 * kCos3 - v7 * kSin3 + 2048) >> 12;
  v7 = t;
  t = (v5 * kSin1 + v6 * kCos1 + 2048) >> 12;
  v5 = (v5 * kCos1 - v6 * kSin1 + 2048) >> 12;
  v6 = t;
  // stage 1
  at(0) = v0 + v7;
  at(7) = v0 - v7;
  at(1) = v1 + v6;
  at(6) = v1 - v6;
  at(2) = v2 + v5;
  at(5) = v2 - v5;
  at(3) = v3 + v4;
  at(4) = v3 - v4;
}

// Extra fraction bits carried through both passes. With the 4 bits of the
// row pass alone, the rounding of each stage leaves samples off by one
// often enough that YCbCr pixels stray by 3 from an exact transform.
constexpr int kFractionBits = 6;

// Dequantises a block of row-major coefficients and transforms it into samples.
std::array<uint8_t, 64> TransformBlock(const int32_t* coefficients, const std::array<uint16_t, 64>& quant) {
  constexpr int kShift = 8 + kFractionBits;
  const auto sample = [](int64_t value) { return Clip(((value + (int64_t{1} << (kShift - 1))) >> kShift) + 128); };
  std::array<uint8_t, 64> samples;
  const int64_t dc = int64_t{Bounded(int64_t{coefficients[0]} * quant[0])} << kFractionBits;
  if (std::all_of(coefficients + 1, coefficients + 64, [](int32_t value) { return value == 0; })) {
    // Both passes take their flat shortcut: one value for the whole block.
    samples.fill(sample(DcPass(DcPass(dc))));
    return samples;
  }
  std::array<int64_t, 64> work;
  for (int i = 0; i < 64; ++i) work[i] = int64_t{Bounded(int64_t{coefficients[i]} * quant[i])} << kFractionBits;
  for (int row = 0; row < 8; ++row) Idct8(&work[row * 8], 1);
  for (int column = 0; column < 8; ++column) Idct8(&work[column], 8);
  for (int i = 0; i < 64; ++i) samples[i] = sample(work[i]);
  return samples;
}

int32_t CeilDiv(int64_t a, int64_t b) { return static_cast<int32_t>((a + b - 1) / b); }

}  // namespace

TovDCTDecode::TovDCTDecode(TovStream* source, int32_t colorTransform, std::optional<uint64_t> claimedPixels)
    : source_(source), colorTransformParameter_(colorTransform), claimedPixels_(claimedPixels) {}

TovStream& TovDCTDecode::Source() {
  if (source_ == nullptr) throw StreamExceptions::ExInvalidStream();
  return *source_;
}

int64_t TovDCTDecode::GetPos() { return Source().GetPos(); }

int32_t TovDCTDecode::ReadByte() { return Source().GetChar(); }

int32_t TovDCTDecode::Read16() {
  const int32_t high = ReadByte();
  const int32_t low = ReadByte();
  return high < 0 || low < 0 ? -1 : high << 8 | low;
}

bool TovDCTDecode::SkipBytes(int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (ReadByte() < 0) return false;
  }
  return true;
}

// The next marker code: bytes up to a 0xFF and fill 0xFF bytes are skipped,
// a 0 after 0xFF is stuffing inside entropy-coded data.
int32_t TovDCTDecode::NextMarker() {
  if (heldMarker_ >= 0) {
    const int32_t marker = heldMarker_;
    heldMarker_ = -1;
    return marker;
  }
  for (;;) {
    int32_t c;
    do {
      c = ReadByte();
      if (c < 0) return -1;
    } while (c != 0xFF);
    do {
      c = ReadByte();
      if (c < 0) return -1;
    } while (c == 0xFF);
    if (c != 0) return c;
  }
}

// Reads marker segments up to and including the next scan header; false
// when the header cannot be used or the data ends (EOI included).
bool TovDCTDecode::ReadHeader() {
  for (;;) {
    const int32_t marker = NextMarker();
    switch (marker) {
      case 0xC0:
      case 0xC1:
        if (!ReadFrame(false)) return false;
        break;
      case 0xC2:
        if (!ReadFrame(true)) return false;
        break;
      case 0xC4:
        if (!ReadHuffmanTables()) return false;
        break;
      case 0xDB:
        if (!ReadQuantTables()) return false;
        break;
      case 0xDD:
        if (!ReadRestartInterval()) return false;
        break;
      case 0xDA:
        return ReadScanHeader();
      case 0xE0:
        if (!ReadJfifMarker()) return false;
        break;
      case 0xEE:
        if (!ReadAdobeMarker()) return false;
        break;
      case 0xD8:  // SOI
        break;
      default:
        // APPn and COM are skipped; anything else (other processes, EOI,
        // misplaced RSTn, the end of the data) ends the header.
        if (marker < 0xE0 || !SkipSegment()) return false;
        break;
    }
  }
}

bool TovDCTDecode::SkipSegment() {
  const int32_t length = Read16();
  if (length < 0) return false;
  return length < 3 || SkipBytes(length - 2);
}

bool TovDCTDecode::ReadFrame(bool progressive) {
  // A second frame header would change the sizes under the buffers.
  if (frameRead_) return false;
  if (Read16() < 0) return false;
  const int32_t precision = ReadByte();
  const int32_t height = Read16();
  const int32_t width = Read16();
  const int32_t count = ReadByte();
  if (precision != 8 || count < 1 || count > 4 || height <= 0 || width <= 0) return false;
  const auto samples = CheckedMul(width, height, count);
  if (!samples || *samples > limits::kMaxImagePixels) return false;
  components_.assign(static_cast<size_t>(count), TComponent{});
  for (TComponent& c : components_) {
    c.id = ReadByte();
    const int32_t factors = ReadByte();
    c.quantTable = ReadByte();
    if (c.id < 0 || factors < 0 || c.quantTable < 0 || c.quantTable > 3) return false;
    c.h = factors >> 4;
    c.v = factors & 15;
    // T.81 B.2.2: sampling factors are 1 to 4.
    if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) return false;
  }
  width_ = width;
  height_ = height;
  progressive_ = progressive;
  frameRead_ = true;
  return true;
}

bool TovDCTDecode::ReadHuffmanTables() {
  int32_t remaining = Read16();
  if (remaining < 0) return false;
  remaining -= 2;
  while (remaining > 0) {
    const int32_t classAndIndex = ReadByte();
    if (classAndIndex < 0 || (classAndIndex & 15) > 3) return false;
    THuffmanTable table;
    int32_t total = 0;
    for (int32_t length = 1; length <= 16; ++length) {
      const int32_t count = ReadByte();
      if (count < 0) return false;
      table.count[length] = count;
      total += count;
    }
    if (total > 256) return false;
    for (int32_t i = 0; i < total; ++i) {
      const int32_t symbol = ReadByte();
      if (symbol < 0) return false;
      table.symbols[i] = static_cast<uint8_t>(symbol);
    }
    // Canonical codes, T.81 Annex C.
    int32_t code = 0;
    int32_t symbol = 0;
    for (int32_t length = 1; length <= 16; ++length) {
      table.firstCode[length] = code;
      table.firstSymbol[length] = symbol;
      code = (code + table.count[length]) * 2;
      symbol += table.count[length];
    }
    FillLookup(table);
    auto& tables = (classAndIndex & 0x10) != 0 ? acTables_ : dcTables_;
    tables[static_cast<size_t>(classAndIndex & 15)] = table;
    remaining -= 17 + total;
  }
  return true;
}

// The codes ReadSymbol's bit-by-bit search finds first, by their leading
// kLookupBits bits (the overlapping codes of a damaged table included).
void TovDCTDecode::FillLookup(THuffmanTable& table) {
  for (int32_t length = 1; length <= kLookupBits; ++length) {
    const int32_t shift = kLookupBits - length;
    for (int32_t offset = 0; offset < table.count[length]; ++offset) {
      const int32_t code = table.firstCode[length] + offset;
      if (code >= (1 << length)) break;
      const auto entry = static_cast<uint16_t>(length << 8 | table.symbols[table.firstSymbol[length] + offset]);
      for (int32_t low = 0; low < (1 << shift); ++low) {
        uint16_t& slot = table.lookup[static_cast<size_t>(code << shift | low)];
        if (slot == 0) slot = entry;
      }
    }
  }
}

bool TovDCTDecode::ReadQuantTables() {
  int32_t remaining = Read16();
  if (remaining < 0) return false;
  remaining -= 2;
  while (remaining > 0) {
    const int32_t precisionAndIndex = ReadByte();
    const int32_t precision = precisionAndIndex >> 4;
    const int32_t index = precisionAndIndex & 15;
    if (precisionAndIndex < 0 || precision > 1 || index > 3) return false;
    for (uint8_t position : kZigZag) {
      const int32_t value = precision == 1 ? Read16() : ReadByte();
      if (value < 0) return false;
      quantTables_[static_cast<size_t>(index)][position] = static_cast<uint16_t>(value);
    }
    remaining -= 1 + 64 * (precision + 1);
  }
  return true;
}

bool TovDCTDecode::ReadRestartInterval() {
  if (Read16() != 4) return false;
  const int32_t interval = Read16();
  if (interval < 0) return false;
  restartInterval_ = interval;
  return true;
}

bool TovDCTDecode::ReadScanHeader() {
  const int32_t length = Read16();
  const int32_t count = ReadByte();
  if (count < 1 || count > 4 || length != 2 * count + 6) return false;
  interleaved_ = static_cast<size_t>(count) == components_.size();
  for (TComponent& c : components_) c.inScan = false;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = ReadByte();
    const int32_t tables = ReadByte();
    if (id < 0 || tables < 0 || (tables >> 4) > 3 || (tables & 15) > 3) return false;
    // Matched first against the frame component at the same place.
    auto match = components_.end();
    if (static_cast<size_t>(i) < components_.size() && components_[static_cast<size_t>(i)].id == id) {
      match = components_.begin() + i;
    } else {
      match = std::find_if(components_.begin(), components_.end(), [id](const TComponent& c) { return c.id == id; });
    }
    if (match == components_.end()) return false;
    match->inScan = true;
    match->dcTable = tables >> 4;
    match->acTable = tables & 15;
  }
  ss_ = ReadByte();
  se_ = ReadByte();
  const int32_t approximation = ReadByte();
  if (ss_ < 0 || se_ < 0 || approximation < 0) return false;
  ah_ = approximation >> 4;
  al_ = approximation & 15;
  // T.81 G.1.1.1: a progressive scan codes either DC or one AC band, with
  // successive approximation bits 0 to 13.
  if (progressive_ && (se_ > 63 || ss_ > se_ || (ss_ == 0) != (se_ == 0) || ah_ > 13 || al_ > 13)) return false;
  scanComponents_ = static_cast<int32_t>(
      std::count_if(components_.begin(), components_.end(), [](const TComponent& c) { return c.inScan; }));
  return true;
}

bool TovDCTDecode::ReadJfifMarker() {
  const int32_t length = Read16();
  if (length < 0) return false;
  if (length - 2 < 5) return SkipBytes(length - 2);
  static constexpr uint8_t kJfif[] = {'J', 'F', 'I', 'F', 0};
  bool jfif = true;
  for (uint8_t expected : kJfif) {
    const int32_t c = ReadByte();
    if (c < 0) return false;
    jfif = jfif && c == expected;
  }
  jfifSeen_ = jfifSeen_ || jfif;
  return SkipBytes(length - 7);
}

bool TovDCTDecode::ReadAdobeMarker() {
  const int32_t length = Read16();
  if (length <= 13) return false;
  std::array<int32_t, 12> data;
  for (int32_t& c : data) {
    c = ReadByte();
    if (c < 0) return false;
  }
  if (data[0] != 'A' || data[1] != 'd' || data[2] != 'o' || data[3] != 'b' || data[4] != 'e') return false;
  colorTransform_ = data[11];
  return SkipBytes(length - 14);
}

bool TovDCTDecode::SetUpImage() {
  if (components_.size() == 1) components_[0].h = components_[0].v = 1;
  int32_t hMax = 1;
  int32_t vMax = 1;
  for (const TComponent& c : components_) {
    hMax = std::max(hMax, c.h);
    vMax = std::max(vMax, c.v);
  }
  // Replication needs whole factors between each component and the largest.
  for (const TComponent& c : components_) {
    if (hMax % c.h != 0 || vMax % c.v != 0) return false;
  }
  mcuWidth_ = 8 * hMax;
  mcuHeight_ = 8 * vMax;
  mcusAcross_ = CeilDiv(width_, mcuWidth_);
  mcusDown_ = CeilDiv(height_, mcuHeight_);
  bufferWidth_ = mcusAcross_ * mcuWidth_;
  if (colorTransform_ == -1) {
    const bool rgbIds = components_.size() == 3 && components_[0].id == 82 && components_[1].id == 71 &&
                        components_[2].id == 66;
    colorTransform_ = components_.size() == 3 && (jfifSeen_ || !rgbIds) ? 1 : 0;
  }
  const bool whole = progressive_ || !interleaved_;
  // A frame decoded whole is held whole: no larger than the image claims,
  // which is what the page's picture budget counted (a few bytes of data
  // may claim a frame of gigabytes). Rows decoded one at a time cost only
  // the rows the image reads.
  if (whole && claimedPixels_ && static_cast<uint64_t>(width_) * static_cast<uint64_t>(height_) > *claimedPixels_)
    return false;
  planeRows_ = whole ? mcusDown_ * mcuHeight_ : mcuHeight_;
  try {
    for (TComponent& c : components_) {
      c.blocksAcross = mcusAcross_ * c.h;
      c.blocksDown = mcusDown_ * c.v;
      c.plane.assign(static_cast<size_t>(bufferWidth_) * static_cast<size_t>(planeRows_), 0);
      if (whole) c.coefficients.assign(static_cast<size_t>(c.blocksAcross) * c.blocksDown * 64, 0);
    }
  } catch (const std::bad_alloc&) {
    throw StreamExceptions::ExOutofMemory();
  }
  return true;
}

void TovDCTDecode::Reset() {
  Source().Reset();
  heldMarker_ = -1;
  progressive_ = interleaved_ = frameRead_ = false;
  ended_ = true;
  width_ = height_ = 0;
  components_.clear();
  quantTables_ = {};
  dcTables_ = {};
  acTables_ = {};
  colorTransform_ = colorTransformParameter_;
  jfifSeen_ = false;
  restartInterval_ = 0;
  outComponent_ = outX_ = outY_ = 0;
  if (!ReadHeader() || !SetUpImage()) return;
  ended_ = false;
  expectedRestart_ = 0xD0;
  Restart();
  planeRow_ = planeRows_;  // the first read decodes an MCU row
  if (progressive_ || !interleaved_) DecodeWholeImage();
}

void TovDCTDecode::DecodeWholeImage() {
  int32_t scans = 0;
  do {
    expectedRestart_ = 0xD0;
    Restart();
    ReadScan();
  } while (++scans < limits::kMaxJpegScans && ReadHeader());
  BuildImage();
  planeRow_ = 0;
}

void TovDCTDecode::Restart() {
  bitCount_ = 0;
  bitsStopped_ = false;
  restartCounter_ = restartInterval_;
  for (TComponent& c : components_) c.prevDC = 0;
  eobRun_ = 0;
}

// Before an MCU: at the end of a restart interval the expected RSTn marker
// must come (T.81 F.1.2.3); false when it does not.
bool TovDCTDecode::HandleRestart() {
  if (restartInterval_ == 0 || restartCounter_ != 0) return true;
  const int32_t marker = NextMarker();
  if (marker != expectedRestart_) return false;
  expectedRestart_ = marker == 0xD7 ? 0xD0 : marker + 1;
  Restart();
  return true;
}

// Tops the bit buffer up with entropy-coded bytes (0xFF 0x00 is a 0xFF);
// stops at a marker, which it holds, or at the end of the data.
void TovDCTDecode::FillBits() {
  while (bitCount_ <= 56 && !bitsStopped_) {
    const int32_t c = ReadByte();
    if (c == 0xFF) {
      int32_t next;
      do {
        next = ReadByte();
      } while (next == 0xFF);
      if (next != 0) {
        heldMarker_ = next;
        bitsStopped_ = true;
        return;
      }
    } else if (c < 0) {
      bitsStopped_ = true;
      return;
    }
    bitBuffer_ = bitBuffer_ << 8 | static_cast<uint64_t>(c);
    bitCount_ += 8;
  }
}

// One bit of entropy-coded data; -1 at a marker or the end of the data.
int32_t TovDCTDecode::ReadBit() {
  if (bitCount_ == 0) FillBits();
  if (bitCount_ == 0) {
    heldMarker_ = -1;  // read past
    return -1;
  }
  --bitCount_;
  return static_cast<int32_t>((bitBuffer_ >> bitCount_) & 1);
}

int32_t TovDCTDecode::ReadBits(int32_t count) {
  if (bitCount_ < count) FillBits();
  if (bitCount_ >= count) {
    bitCount_ -= count;
    return static_cast<int32_t>((bitBuffer_ >> bitCount_) & ((uint64_t{1} << count) - 1));
  }
  // Fewer bits before the marker: read up to it, and past it, as ever.
  int32_t value = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t bit = ReadBit();
    if (bit < 0) return -1;
    value = value * 2 + bit;
  }
  return value;
}

// T.81 F.2.2.1 EXTEND of a size-bit amplitude; INT32_MIN when the data fails.
int32_t TovDCTDecode::ReadAmplitude(int32_t size) {
  if (size == 0) return 0;
  const int32_t bits = ReadBits(size);
  if (bits < 0) return INT32_MIN;
  return bits < (1 << (size - 1)) ? bits - (1 << size) + 1 : bits;
}

int32_t TovDCTDecode::ReadSymbol(const THuffmanTable& table) {
  if (bitCount_ < kLookupBits) FillBits();
  if (bitCount_ >= kLookupBits) {
    const uint16_t entry = table.lookup[(bitBuffer_ >> (bitCount_ - kLookupBits)) & ((1u << kLookupBits) - 1)];
    if (entry != 0) {
      bitCount_ -= entry >> 8;
      return entry & 0xFF;
    }
  }
  // Longer codes, and codes near a marker, bit by bit.
  int32_t code = 0;
  for (int32_t length = 1; length <= 16; ++length) {
    const int32_t bit = ReadBit();
    if (bit < 0) return -1;
    code = code * 2 + bit;
    const int32_t offset = code - table.firstCode[length];
    if (offset >= 0 && offset < table.count[length]) return table.symbols[table.firstSymbol[length] + offset];
  }
  return -1;
}

// Sequential data unit (T.81 F.2.2) into a zeroed row-major block.
bool TovDCTDecode::DecodeDataUnit(TComponent& c, TBlock& block) {
  const int32_t size = ReadSymbol(dcTables_[static_cast<size_t>(c.dcTable)]);
  if (size < 0 || size > 16) return false;
  const int32_t difference = ReadAmplitude(size);
  if (difference == INT32_MIN) return false;
  c.prevDC = Bounded(int64_t{c.prevDC} + difference);
  block[0] = c.prevDC;
  const THuffmanTable& ac = acTables_[static_cast<size_t>(c.acTable)];
  for (int32_t k = 1; k < 64;) {
    const int32_t symbol = ReadSymbol(ac);
    if (symbol < 0) return false;
    const int32_t run = symbol >> 4;
    const int32_t acSize = symbol & 15;
    if (acSize == 0) {
      if (run != 15) break;  // end of block
      k += 16;               // sixteen zeros
      continue;
    }
    k += run;
    const int32_t value = ReadAmplitude(acSize);
    if (value == INT32_MIN) return false;
    if (k < 64) block[kZigZag[static_cast<size_t>(k)]] = value;
    ++k;
  }
  return true;
}

bool TovDCTDecode::DecodeProgressiveDataUnit(TComponent& c, int32_t* coefficients) {
  if (ss_ == 0) return DecodeDCFirst(c, coefficients);
  return ah_ == 0 ? DecodeACFirst(c, coefficients) : DecodeACRefine(c, coefficients);
}

// DC scans, T.81 G.1.2.1: the first adds the difference, a refinement one bit.
bool TovDCTDecode::DecodeDCFirst(TComponent& c, int32_t* coefficients) {
  if (ah_ > 0) {
    const int32_t bit = ReadBit();
    if (bit < 0) return false;
    coefficients[0] = Bounded(int64_t{coefficients[0]} + (int64_t{bit} << al_));
    return true;
  }
  const int32_t size = ReadSymbol(dcTables_[static_cast<size_t>(c.dcTable)]);
  if (size < 0 || size > 16) return false;
  const int32_t difference = ReadAmplitude(size);
  if (difference == INT32_MIN) return false;
  c.prevDC = Bounded(int64_t{c.prevDC} + difference);
  coefficients[0] = Bounded(int64_t{coefficients[0]} + int64_t{c.prevDC} * (int64_t{1} << al_));
  return true;
}

// First AC scan of a band, T.81 G.1.2.2.
bool TovDCTDecode::DecodeACFirst(TComponent& c, int32_t* coefficients) {
  if (eobRun_ > 0) {
    --eobRun_;
    return true;
  }
  const THuffmanTable& ac = acTables_[static_cast<size_t>(c.acTable)];
  for (int32_t k = ss_; k <= se_; ++k) {
    const int32_t symbol = ReadSymbol(ac);
    if (symbol < 0) return false;
    const int32_t run = symbol >> 4;
    const int32_t size = symbol & 15;
    if (size == 0) {
      if (run == 15) {
        k += 15;
        continue;
      }
      const int32_t extra = ReadBits(run);
      if (extra < 0) return false;
      eobRun_ = (1 << run) + extra - 1;
      break;
    }
    k += run;
    const int32_t value = ReadAmplitude(size);
    if (value == INT32_MIN || k > se_) return false;
    coefficients[kZigZag[static_cast<size_t>(k)]] = Bounded(int64_t{value} * (int64_t{1} << al_));
  }
  return true;
}

// A correction bit of 1 adds 2^Al to the coefficient's magnitude.
bool TovDCTDecode::RefineBit(int32_t& coefficient) {
  const int32_t bit = ReadBit();
  if (bit < 0) return false;
  if (bit == 1) coefficient = Bounded(int64_t{coefficient} + (coefficient > 0 ? 1 : -1) * (int64_t{1} << al_));
  return true;
}

// AC refinement scan, T.81 G.1.2.3: new coefficients of magnitude 2^Al, and
// correction bits for those already non-zero that are passed over.
bool TovDCTDecode::DecodeACRefine(TComponent& c, int32_t* coefficients) {
  const THuffmanTable& ac = acTables_[static_cast<size_t>(c.acTable)];
  const int32_t bit = 1 << al_;
  int32_t k = ss_;
  if (eobRun_ == 0) {
    for (; k <= se_; ++k) {
      const int32_t symbol = ReadSymbol(ac);
      if (symbol < 0) return false;
      int32_t run = symbol >> 4;
      int32_t value = 0;
      if ((symbol & 15) != 0) {
        const int32_t sign = ReadBit();
        if (sign < 0) return false;
        value = sign == 1 ? bit : -bit;
      } else if (run != 15) {
        const int32_t extra = ReadBits(run);
        if (extra < 0) return false;
        eobRun_ = (1 << run) + extra;
        break;
      }
      for (; k <= se_; ++k) {
        int32_t& coefficient = coefficients[kZigZag[static_cast<size_t>(k)]];
        if (coefficient != 0) {
          if (!RefineBit(coefficient)) return false;
        } else {
          if (run == 0) break;
          --run;
        }
      }
      if (value != 0 && k <= se_) coefficients[kZigZag[static_cast<size_t>(k)]] = value;
    }
  }
  if (eobRun_ > 0) {
    for (; k <= se_; ++k) {
      int32_t& coefficient = coefficients[kZigZag[static_cast<size_t>(k)]];
      if (coefficient != 0 && !RefineBit(coefficient)) return false;
    }
    --eobRun_;
  }
  return true;
}

bool TovDCTDecode::ReadScanBlock(TComponent& c, int32_t bx, int32_t by) {
  int32_t* coefficients = &c.coefficients[(static_cast<size_t>(by) * c.blocksAcross + bx) * 64];
  if (progressive_) return DecodeProgressiveDataUnit(c, coefficients);
  TBlock block{};
  if (!DecodeDataUnit(c, block)) return false;
  std::copy(block.begin(), block.end(), coefficients);
  return true;
}

// One scan into the coefficient buffers; a damaged scan stops where it
// failed and leaves the coefficients decoded so far.
void TovDCTDecode::ReadScan() {
  if (scanComponents_ == 1) {
    // Non-interleaved (T.81 A.2.2): the component's own blocks, as many as
    // its samples need, one block per MCU.
    auto c = std::find_if(components_.begin(), components_.end(), [](const TComponent& x) { return x.inScan; });
    const int32_t hMax = mcuWidth_ / 8;
    const int32_t vMax = mcuHeight_ / 8;
    const int32_t across = CeilDiv(CeilDiv(int64_t{width_} * c->h, hMax), 8);
    const int32_t down = CeilDiv(CeilDiv(int64_t{height_} * c->v, vMax), 8);
    for (int32_t by = 0; by < down; ++by) {
      for (int32_t bx = 0; bx < across; ++bx) {
        if (!HandleRestart() || !ReadScanBlock(*c, bx, by)) return;
        --restartCounter_;
      }
    }
    return;
  }
  for (int32_t my = 0; my < mcusDown_; ++my) {
    for (int32_t mx = 0; mx < mcusAcross_; ++mx) {
      if (!HandleRestart()) return;
      for (TComponent& c : components_) {
        if (!c.inScan) continue;
        for (int32_t j = 0; j < c.v; ++j) {
          for (int32_t i = 0; i < c.h; ++i) {
            if (!ReadScanBlock(c, mx * c.h + i, my * c.v + j)) return;
          }
        }
      }
      --restartCounter_;
    }
  }
}

// Writes a block's samples into the component's plane, each repeated over
// the component's subsampling; by counts block rows of the plane.
void TovDCTDecode::PlaceBlock(TComponent& c, const TBlock& coefficients, int32_t bx, int32_t by) {
  const std::array<uint8_t, 64> samples =
      TransformBlock(coefficients.data(), quantTables_[static_cast<size_t>(c.quantTable)]);
  const int32_t sx = mcuWidth_ / 8 / c.h;
  const int32_t sy = mcuHeight_ / 8 / c.v;
  const int32_t x0 = bx * 8 * sx;
  const int32_t y0 = by * 8 * sy;
  for (int32_t j = 0; j < 8; ++j) {
    for (int32_t dy = 0; dy < sy; ++dy) {
      uint8_t* row = &c.plane[static_cast<size_t>(y0 + j * sy + dy) * bufferWidth_ + x0];
      if (sx == 1) {
        std::copy_n(&samples[static_cast<size_t>(j) * 8], 8, row);
        continue;
      }
      for (int32_t i = 0; i < 8; ++i) std::fill_n(row + i * sx, sx, samples[j * 8 + i]);
    }
  }
}

void TovDCTDecode::BuildImage() {
  for (TComponent& c : components_) {
    for (int32_t by = 0; by < c.blocksDown; ++by) {
      for (int32_t bx = 0; bx < c.blocksAcross; ++bx) {
        TBlock block;
        const int32_t* source = &c.coefficients[(static_cast<size_t>(by) * c.blocksAcross + bx) * 64];
        std::copy_n(source, 64, block.begin());
        PlaceBlock(c, block, bx, by);
      }
    }
  }
  ConvertColours(planeRows_);
}

// One row of MCUs of a sequential interleaved image into the row buffers.
bool TovDCTDecode::ReadMcuRow() {
  for (int32_t mx = 0; mx < mcusAcross_; ++mx) {
    if (!HandleRestart()) return false;
    for (TComponent& c : components_) {
      for (int32_t j = 0; j < c.v; ++j) {
        for (int32_t i = 0; i < c.h; ++i) {
          TBlock block{};
          if (!DecodeDataUnit(c, block)) return false;
          PlaceBlock(c, block, mx * c.h + i, j);
        }
      }
    }
    --restartCounter_;
  }
  ConvertColours(mcuHeight_);
  return true;
}

// YCbCr to RGB, and YCCK to CMYK with the first three inverted.
void TovDCTDecode::ConvertColours(int32_t rows) {
  if (colorTransform_ == 0 || (components_.size() != 3 && components_.size() != 4)) return;
  const bool ycck = components_.size() == 4;
  const size_t count = static_cast<size_t>(rows) * bufferWidth_;
  uint8_t* p0 = components_[0].plane.data();
  uint8_t* p1 = components_[1].plane.data();
  uint8_t* p2 = components_[2].plane.data();
  for (size_t i = 0; i < count; ++i) {
    const int64_t y = p0[i];
    const int64_t cb = p1[i] - 128;
    const int64_t cr = p2[i] - 128;
    uint8_t r = Clip(((y << 16) + 91881 * cr + 32768) >> 16);
    uint8_t g = Clip(y - ((46802 * cr + 22553 * cb + 32767) >> 16));
    uint8_t b = Clip(((y << 16) + 116130 * cb + 32768) >> 16);
    if (ycck) {
      r = static_cast<uint8_t>(255 - r);
      g = static_cast<uint8_t>(255 - g);
      b = static_cast<uint8_t>(255 - b);
    }
    p0[i] = r;
    p1[i] = g;
    p2[i] = b;
  }
}

// True when the output position is on a decoded row; decodes the next MCU
// row when the rows held are used up.
bool TovDCTDecode::HaveRow() {
  if (ended_ || outY_ >= height_) return false;
  if (planeRow_ >= planeRows_) {
    if (!ReadMcuRow()) {
      ended_ = true;
      return false;
    }
    planeRow_ = 0;
  }
  return true;
}

// Up to n samples of the current row from the output position on.
int32_t TovDCTDecode::CopyRowSamples(uint8_t* buffer, int32_t n) {
  const size_t rowStart = static_cast<size_t>(planeRow_) * bufferWidth_;
  const int32_t components = static_cast<int32_t>(components_.size());
  int32_t count = 0;
  if (components == 1) {
    count = std::min(n, width_ - outX_);
    std::copy_n(&components_[0].plane[rowStart + outX_], count, buffer);
    outX_ += count;
  } else {
    for (; count < n && outX_ < width_; ++count) {
      buffer[count] = components_[static_cast<size_t>(outComponent_)].plane[rowStart + outX_];
      if (++outComponent_ == components) {
        outComponent_ = 0;
        ++outX_;
      }
    }
  }
  if (outX_ == width_) {
    outX_ = 0;
    ++outY_;
    ++planeRow_;
  }
  return count;
}

int32_t TovDCTDecode::ReadBuffer(uint8_t* buffer, int32_t n) {
  int32_t count = 0;
  while (count < n && HaveRow()) count += CopyRowSamples(buffer + count, n - count);
  return count;
}

int32_t TovDCTDecode::LookChar() {
  if (!HaveRow()) return -1;
  return components_[static_cast<size_t>(outComponent_)].plane[static_cast<size_t>(planeRow_) * bufferWidth_ + outX_];
}

int32_t TovDCTDecode::GetChar() {
  uint8_t sample = 0;
  return ReadBuffer(&sample, 1) == 1 ? sample : -1;
}

}  // namespace orv
