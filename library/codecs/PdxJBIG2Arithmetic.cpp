/*
 * Implements the MQ arithmetic decoder of JBIG2. Start primes the code register from the shared
 * stream reader. DecodeBit decodes one bit against a context's probability state and renormalises,
 * pulling bytes through ByteIn. DecodeInt and DecodeIAID build integers and symbol IDs from runs
 * of such bits, each with its own context tables. ResetTable resizes tables per template and
 * either zeroes them or copies a retained one. Tables larger than the biggest template's keep only
 * the contexts touched, in a map.
 */
#include "PdxJBIG2Arithmetic.h"

#include <algorithm>

namespace orv::pdx {
namespace {

// Every next-state index in the table is below kQeStates, so any state DecodeBit writes into an
// entry indexes the table again.
constexpr TQeEntry kQe[kQeStates] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

// A and Qe are held 16 bits up, so that they compare with C directly.
constexpr int kRegisterShift = 16;
// This is bit 31 of A. RenormD shifts until it is set, and DecodeBit returns the MPS without
// renormalising while it stays set.
constexpr uint64_t kHalf = 0x80000000u;
// C is cut back to 32 bits after each shift and after each byte fed in.
constexpr uint64_t kRegisterMask = 0xFFFFFFFFu;
// Holds every value prev_ can take, since DecodeIntBits keeps it below 512.
constexpr uint32_t kIntegerContexts = 512;
// Symbol codes longer than this would ask for tables beyond any real dictionary.
constexpr int kMaxIaidCodeLength = 24;
// The largest region template's table (generic template 0).
constexpr uint32_t kMaxDenseContexts = 1u << 16;

// For example, prefix bits 110 select {6, 20}, so six value bits reading 5 give 25. The last
// prefix has no closing 0, because DecodeInt stops after five ones.
struct TIntegerPrefix {
  int bits;
  int64_t offset;
};
// Value widths after 0, 10, 110, 1110, 11110, 11111.
constexpr TIntegerPrefix kIntegerPrefixes[] = {{2, 0}, {4, 4}, {6, 20}, {8, 84}, {12, 340}, {32, 4436}};

// The table is rebuilt only when the template's size differs. A retained table of the same size is
// copied; otherwise, including a retained table of another size, every context returns to state 0
// with MPS 0.
void ResetTable(TArithmeticDecoderStats& table, uint32_t size, const TArithmeticDecoderStats* retained) {
  if (table.Size() != size) table = TArithmeticDecoderStats(size);
  if (retained && retained->Size() == size)
    table.CopyFrom(*retained);
  else
    table.Reset();
}

}  // namespace

const TQeEntry& QeState(int index) { return kQe[index]; }

// A sparse table allocates no vector; operator[] then creates map entries on first use, starting
// at 0 like a reset dense entry.
TArithmeticDecoderStats::TArithmeticDecoderStats(uint32_t size)
    : size_(size), sparse_(size > kMaxDenseContexts), entries_(sparse_ ? 0 : size, 0) {}

void TArithmeticDecoderStats::Reset() {
  std::fill(entries_.begin(), entries_.end(), 0);
  used_.clear();
}

// Dense entries are copied up to the shorter length. The map is copied only when both tables are
// sparse.
void TArithmeticDecoderStats::CopyFrom(const TArithmeticDecoderStats& other) {
  std::copy_n(other.entries_.begin(), std::min(entries_.size(), other.entries_.size()), entries_.begin());
  if (sparse_ && other.sparse_) used_ = other.used_;
}

uint32_t GenericContextCount(int templateNumber) {
  constexpr uint32_t kSizes[] = {1u << 16, 1u << 13, 1u << 10, 1u << 10};
  // The & 3 keeps any template number within the four sizes.
  return kSizes[templateNumber & 3];
}

uint32_t RefinementContextCount(int templateNumber) { return templateNumber == 0 ? 1u << 13 : 1u << 10; }

TArithmeticDecoder::TArithmeticDecoder(TStreamReader& reader)
    : reader_(reader), intStats_(kIntegerProcedureCount, TArithmeticDecoderStats(kIntegerContexts)) {}

void TArithmeticDecoder::Start() {
  // Two bytes are read ahead, b_ the current and b1_ the next, because ByteIn needs the byte after
  // 0xFF to tell a marker from data.
  b_ = reader_.ReadByte();
  b1_ = reader_.ReadByte();
  c_ = (b_ ^ 0xFF) << 16;
  ByteIn();
  c_ = (c_ << 7) & kRegisterMask;
  ct_ -= 7;
  a_ = kHalf;
}

void TArithmeticDecoder::ByteIn() {
  if (b_ == 0xFF) {
    if (b1_ > 0x8F) {
      ct_ = 8;  // a marker: the data of this coder ends here
      return;
    }
    b_ = b1_;
    b1_ = reader_.ReadByte();
    // A byte after 0xFF carries only seven bits, so it enters one place lower and ct_ becomes 7.
    c_ = c_ + 0xFE00 - (b_ << 9);
    ct_ = 7;
  } else {
    b_ = b1_;
    b1_ = reader_.ReadByte();
    c_ = c_ + 0xFF00 - (b_ << 8);
    ct_ = 8;
  }
  c_ &= kRegisterMask;
}

void TArithmeticDecoder::RenormD() {
  do {
    if (ct_ == 0) ByteIn();
    a_ <<= 1;
    c_ = (c_ << 1) & kRegisterMask;
    --ct_;
  } while ((a_ & kHalf) == 0);
}

// Qe is shifted to line up with A. When C is below A minus Qe and A keeps its top bit, no state
// changes. Otherwise the conditional exchange compares A with Qe to pick the MPS or the LPS. It
// moves the context to nmps or nlps, and on an LPS it flips the MPS where switchMps is set.
int TArithmeticDecoder::DecodeBit(TArithmeticDecoderStats& stats, uint32_t context) {
  int32_t& entry = stats[context];
  const TQeEntry& state = kQe[entry >> 1];
  int mps = entry & 1;
  const uint64_t qe = static_cast<uint64_t>(state.qe) << kRegisterShift;
  a_ -= qe;
  int decision;
  if (c_ < a_) {
    if (a_ & kHalf) return mps;
    // MPS exchange
    if (a_ < qe) {
      decision = 1 - mps;
      if (state.switchMps) mps = 1 - mps;
      entry = state.nlps << 1 | mps;
    } else {
      decision = mps;
      entry = state.nmps << 1 | mps;
    }
  } else {
    c_ -= a_;
    // LPS exchange
    if (a_ < qe) {
      decision = mps;
      entry = state.nmps << 1 | mps;
    } else {
      decision = 1 - mps;
      if (state.switchMps) mps = 1 - mps;
      entry = state.nlps << 1 | mps;
    }
    a_ = qe;
  }
  RenormD();
  return decision;
}

uint32_t TArithmeticDecoder::DecodeIntBits(TArithmeticDecoderStats& stats, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    const int bit = DecodeBit(stats, static_cast<uint32_t>(prev_));
    // Below 256 prev_ just grows. After that, bit 8 stays set while the low eight bits slide,
    // keeping it within 256 to 511.
    prev_ = prev_ < 256 ? (prev_ << 1 | bit) : (((prev_ << 1 | bit) & 511) | 256);
    value = value << 1 | static_cast<uint32_t>(bit);
  }
  return value;
}

std::optional<int64_t> TArithmeticDecoder::DecodeInt(TIntegerProcedure procedure) {
  TArithmeticDecoderStats& stats = intStats_[static_cast<size_t>(procedure)];
  // Each integer restarts its context at 1. For example, sign 0 and prefix bits 10 select {4, 4},
  // so four bits reading 3 give 7.
  prev_ = 1;
  const uint32_t sign = DecodeIntBits(stats, 1);
  size_t prefix = 0;
  while (prefix + 1 < std::size(kIntegerPrefixes) && DecodeIntBits(stats, 1) == 1) ++prefix;
  const int64_t value = DecodeIntBits(stats, kIntegerPrefixes[prefix].bits) + kIntegerPrefixes[prefix].offset;
  if (sign == 1 && value == 0) return std::nullopt;
  return sign == 1 ? -value : value;
}

int64_t TArithmeticDecoder::DecodeIAID(int codeLength) {
  // Symbol counts past the table the reset made cannot be coded.
  if (codeLength < 0 || (uint64_t{2} << std::min(codeLength, 62)) > iaidStats_.Size())
    throw EDecodeLimit("too many symbols");
  // With codeLength 3 the table must hold 16 contexts. prev walks from 1 up to at most 15, and
  // subtracting the leading 1 leaves 0 to 7.
  int64_t prev = 1;
  for (int i = 0; i < codeLength; ++i) prev = prev << 1 | DecodeBit(iaidStats_, static_cast<uint32_t>(prev));
  return prev - (int64_t{1} << codeLength);
}

void TArithmeticDecoder::ResetGenericStats(int templateNumber, const TArithmeticDecoderStats* retained) {
  ResetTable(genericStats_, GenericContextCount(templateNumber), retained);
}

void TArithmeticDecoder::ResetRefinementStats(int templateNumber, const TArithmeticDecoderStats* retained) {
  ResetTable(refinementStats_, RefinementContextCount(templateNumber), retained);
}

void TArithmeticDecoder::ResetIntStats(int codeLength) {
  for (TArithmeticDecoderStats& stats : intStats_) stats.Reset();
  // An oversized code length is clamped to 24, giving 2^25 contexts, which makes the table sparse;
  // DecodeIAID then refuses longer codes.
  iaidStats_ = TArithmeticDecoderStats(1u << (std::clamp(codeLength, 0, kMaxIaidCodeLength) + 1));
}

}  // namespace orv::pdx
