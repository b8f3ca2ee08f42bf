#include "CCITTDecode.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "Limits.h"
#include "Stream.h"
#include "StreamExceptions.h"

namespace orv {

namespace {

struct TCodeText {
  std::string_view bits;
  int32_t value;
};

// ITU-T T.4 Table 2: terminating codes of white runs 0..63.
constexpr TCodeText kWhiteTerminating[] = {
    {"00110101", 0},  {"000111", 1},   {"0111", 2},     {"1000", 3},     {"1011", 4},     {"1100", 5},
    {"1110", 6},      {"1111", 7},     {"10011", 8},    {"10100", 9},    {"00111", 10},   {"01000", 11},
    {"001000", 12},   {"000011", 13},  {"110100", 14},  {"110101", 15},  {"101010", 16},  {"101011", 17},
    {"0100111", 18},  {"0001100", 19}, {"0001000", 20}, {"0010111", 21}, {"0000011", 22}, {"0000100", 23},
    {"0101000", 24},  {"0101011", 25}, {"0010011", 26}, {"0100100", 27}, {"0011000", 28}, {"00000010", 29},
    {"00000011", 30}, {"00011010", 31}, {"00011011", 32}, {"00010010", 33}, {"00010011", 34},
    {"00010100", 35}, {"00010101", 36}, {"00010110", 37}, {"00010111", 38}, {"00101000", 39},
    {"00101001", 40}, {"00101010", 41}, {"00101011", 42}, {"00101100", 43}, {"00101101", 44},
    {"00000100", 45}, {"00000101", 46}, {"00001010", 47}, {"00001011", 48}, {"01010010", 49},
    {"01010011", 50}, {"01010100", 51}, {"01010101", 52}, {"00100100", 53}, {"00100101", 54},
    {"01011000", 55}, {"01011001", 56}, {"01011010", 57}, {"01011011", 58}, {"01001010", 59},
    {"01001011", 60}, {"00110010", 61}, {"00110011", 62}, {"00110100", 63},
};

// T.4 Table 3a: make-up codes of white runs 64..1728.
constexpr TCodeText kWhiteMakeUp[] = {
    {"11011", 64},       {"10010", 128},      {"010111", 192},     {"0110111", 256},    {"00110110", 320},
    {"00110111", 384},   {"01100100", 448},   {"01100101", 512},   {"01101000", 576},   {"01100111", 640},
    {"011001100", 704},  {"011001101", 768},  {"011010010", 832},  {"011010011", 896},  {"011010100", 960},
    {"011010101", 1024}, {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280},
    {"011011010", 1344}, {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600},
    {"011000", 1664},    {"010011011", 1728},
};

// T.4 Table 2: terminating codes of black runs 0..63.
constexpr TCodeText kBlackTerminating[] = {
    {"0000110111", 0},    {"010", 1},           {"11", 2},            {"10", 3},
    {"011", 4},           {"0011", 5},          {"0010", 6},          {"00011", 7},
    {"000101", 8},        {"000100", 9},        {"0000100", 10},      {"0000101", 11},
    {"0000111", 12},      {"00000100", 13},     {"00000111", 14},     {"000011000", 15},
    {"0000010111", 16},   {"0000011000", 17},   {"0000001000", 18},   {"00001100111", 19},
    {"00001101000", 20},  {"00001101100", 21},  {"00000110111", 22},  {"00000101000", 23},
    {"00000010111", 24},  {"00000011000", 25},  {"000011001010", 26}, {"000011001011", 27},
    {"000011001100", 28}, {"000011001101", 29}, {"000001101000", 30}, {"000001101001", 31},
    {"000001101010", 32}, {"000001101011", 33}, {"000011010010", 34}, {"000011010011", 35},
    {"000011010100", 36}, {"000011010101", 37}, {"000011010110", 38}, {"000011010111", 39},
    {"000001101100", 40}, {"000001101101", 41}, {"000011011010", 42}, {"000011011011", 43},
    {"000001010100", 44}, {"000001010101", 45}, {"000001010110", 46}, {"000001010111", 47},
    {"000001100100", 48}, {"000001100101", 49}, {"000001010010", 50}, {"000001010011", 51},
    {"000000100100", 52}, {"000000110111", 53}, {"000000111000", 54}, {"000000100111", 55},
    {"000000101000", 56}, {"000001011000", 57}, {"000001011001", 58}, {"000000101011", 59},
    {"000000101100", 60}, {"000001011010", 61}, {"000001100110", 62}, {"000001100111", 63},
};

// T.4 Table 3a: make-up codes of black runs 64..1728.
constexpr TCodeText kBlackMakeUp[] = {
    {"0000001111", 64},      {"000011001000", 128},   {"000011001001", 192},   {"000001011011", 256},
    {"000000110011", 320},   {"000000110100", 384},   {"000000110101", 448},   {"0000001101100", 512},
    {"0000001101101", 576},  {"0000001001010", 640},  {"0000001001011", 704},  {"0000001001100", 768},
    {"0000001001101", 832},  {"0000001110010", 896},  {"0000001110011", 960},  {"0000001110100", 1024},
    {"0000001110101", 1088}, {"0000001110110", 1152}, {"0000001110111", 1216}, {"0000001010010", 1280},
    {"0000001010011", 1344}, {"0000001010100", 1408}, {"0000001010101", 1472}, {"0000001011010", 1536},
    {"0000001011011", 1600}, {"0000001100100", 1664}, {"0000001100101", 1728},
};

// T.4 Table 3b: extended make-up codes 1792..2560, shared by both colours.
constexpr TCodeText kExtendedMakeUp[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

enum class TMode : uint8_t { None, Pass, Horizontal, V0, VR1, VR2, VR3, VL1, VL2, VL3 };

// T.4 Table 4: two-dimensional mode codes.
constexpr struct {
  std::string_view bits;
  TMode mode;
} kModeCodes[] = {
    {"0001", TMode::Pass}, {"001", TMode::Horizontal}, {"1", TMode::V0},        {"011", TMode::VR1},
    {"000011", TMode::VR2}, {"0000011", TMode::VR3},    {"010", TMode::VL1},     {"000010", TMode::VL2},
    {"0000010", TMode::VL3},
};

constexpr int32_t kRunLookBits = 13;   // the longest run code
constexpr int32_t kModeLookBits = 7;   // the longest mode code
constexpr int32_t kEndOfLine = 0x001;  // 000000000001

struct TRunEntry {
  uint8_t length = 0;  // 0: no code starts with these bits
  int16_t run = 0;
};
using TRunTable = std::array<TRunEntry, 1u << kRunLookBits>;

struct TModeEntry {
  uint8_t length = 0;
  TMode mode = TMode::None;
};
using TModeTable = std::array<TModeEntry, 1u << kModeLookBits>;

// Every look-up slot whose leading bits are the code gets the entry.
template <typename Table, typename Entry>
void FillCode(Table& table, int32_t lookBits, std::string_view bits, Entry entry) {
  uint32_t code = 0;
  for (char bit : bits) code = code * 2 + (bit == '1' ? 1 : 0);
  const int32_t free = lookBits - static_cast<int32_t>(bits.size());
  const uint32_t first = code << free;
  for (uint32_t i = 0; i < (1u << free); ++i) table[first + i] = entry;
}

template <size_t N>
void FillRunCodes(TRunTable& table, const TCodeText (&codes)[N]) {
  for (const TCodeText& c : codes) {
    FillCode(table, kRunLookBits, c.bits,
             TRunEntry{static_cast<uint8_t>(c.bits.size()), static_cast<int16_t>(c.value)});
  }
}

TRunTable MakeRunTable(bool black) {
  TRunTable table{};
  FillRunCodes(table, black ? kBlackTerminating : kWhiteTerminating);
  FillRunCodes(table, black ? kBlackMakeUp : kWhiteMakeUp);
  FillRunCodes(table, kExtendedMakeUp);
  return table;
}

const TRunTable& RunTable(bool black) {
  static const TRunTable white = MakeRunTable(false);
  static const TRunTable blackTable = MakeRunTable(true);
  return black ? blackTable : white;
}

const TModeTable& ModeTable() {
  static const TModeTable table = [] {
    TModeTable t{};
    for (const auto& c : kModeCodes) {
      FillCode(t, kModeLookBits, c.bits, TModeEntry{static_cast<uint8_t>(c.bits.size()), c.mode});
    }
    return t;
  }();
  return table;
}

}  // namespace

TovCCITTDecode::TovCCITTDecode(TovStream* source, int32_t k, bool endOfLine, bool encodedByteAlign,
                               int32_t columns, int32_t rows, bool endOfBlock, bool blackIs1)
    : source_(source),
      k_(k),
      endOfLine_(endOfLine),
      encodedByteAlign_(encodedByteAlign),
      columns_(std::max(columns, 1)),
      rows_(rows),
      endOfBlock_(endOfBlock),
      blackIs1_(blackIs1) {
  // Positions are plain ints; a row wider than any image the engine accepts
  // would only ask for a huge, useless allocation.
  if (columns_ > limits::kMaxImageSide) throw StreamExceptions::ExOutofMemory();
  refLine_.assign(static_cast<size_t>(columns_) + 3, columns_);
  codingLine_.assign(static_cast<size_t>(columns_) + 2, columns_);
  codingLine_[0] = 0;
  outPos_ = columns_;
}

TovStream& TovCCITTDecode::Source() {
  if (source_ == nullptr) throw StreamExceptions::ExInvalidStream();
  return *source_;
}

// The next count (up to 16) bits, most significant first; past the end of
// the data the missing bits read as 0, and -1 means no bit is left at all.
int32_t TovCCITTDecode::LookBits(int32_t count) {
  while (bitCount_ < count) {
    const int32_t c = Source().GetChar();
    if (c < 0) break;
    budget_.Consume();
    bitBuffer_ = (bitBuffer_ << 8) | static_cast<uint32_t>(c);
    bitCount_ += 8;
  }
  if (bitCount_ == 0) return -1;
  const uint32_t mask = (1u << count) - 1;
  if (bitCount_ >= count) return static_cast<int32_t>((bitBuffer_ >> (bitCount_ - count)) & mask);
  return static_cast<int32_t>((bitBuffer_ << (count - bitCount_)) & mask);
}

void TovCCITTDecode::SkipBits(int32_t count) { bitCount_ = std::max(bitCount_ - count, 0); }

// Drops the unread bits of the byte being read.
void TovCCITTDecode::AlignToByte() { bitCount_ -= bitCount_ % 8; }

// Skips the zero fill before an end-of-line code; answers the next 12 bits
// (-1 when the data has ended). Each round takes a bit, and the look answers
// -1 once none is left, so the zeros it pads past the end cannot loop.
int32_t TovCCITTDecode::SkipFillBits() {
  int32_t code = LookBits(12);
  while (code == 0) {
    SkipBits(1);
    code = LookBits(12);
  }
  return code;
}

// One run: make-up codes add up until a terminating code (below 64) comes.
// Unknown bits and the end of the data count as a run of 1.
int32_t TovCCITTDecode::ReadRun(bool black) {
  const TRunTable& table = RunTable(black);
  const int32_t cap = columns_ + 1;  // anything longer only marks the row too long
  int32_t run = 0;
  for (;;) {
    const int32_t bits = LookBits(kRunLookBits);
    if (bits < 0) return std::min(run + 1, cap);
    const TRunEntry entry = table[static_cast<size_t>(bits)];
    if (entry.length == 0) {
      SkipBits(1);
      return std::min(run + 1, cap);
    }
    SkipBits(entry.length);
    run = std::min(run + entry.run, cap);
    if (entry.run < 64) return run;
  }
}

void TovCCITTDecode::Reset() {
  Source().Reset();
  eof_ = false;
  row_ = 0;
  nextLine2D_ = k_ < 0;
  bitCount_ = 0;
  codingLine_[0] = 0;
  codingLine_[1] = columns_;
  a0_ = 1;
  outPos_ = columns_;
  outRun_ = 0;
  buffered_ = -1;
  budget_.Restart();
  // T.4 data usually starts with an end-of-line code.
  if (SkipFillBits() == kEndOfLine) SkipBits(12);
  if (k_ > 0) {
    nextLine2D_ = LookBits(1) == 0;
    SkipBits(1);
  }
}

// Appends a changing element. Positions stop at the row's end, and the last
// slot is kept for that end, so runs of length 0 repeated by bad data can
// never write past the list; such a row counts as damaged.
void TovCCITTDecode::AppendChange(int32_t position) {
  if (codingLine_[static_cast<size_t>(a0_)] >= columns_) return;
  position = std::min(position, columns_);
  if (static_cast<size_t>(a0_) + 2 == codingLine_.size() && position < columns_) {
    position = columns_;
    rowError_ = true;
  }
  codingLine_[static_cast<size_t>(++a0_)] = position;
}

// b1: the first changing element of the reference line right of position
// with the colour opposite to the current one (T.4 clause 4.2.1.3.1).
void TovCCITTDecode::MoveB1On(int32_t position) {
  while (refLine_[static_cast<size_t>(b1_)] <= position && refLine_[static_cast<size_t>(b1_)] < columns_) b1_ += 2;
}

bool TovCCITTDecode::DecodeTwoDimensionalRow() {
  size_t n = 0;
  while (codingLine_[n] < columns_) {
    refLine_[n] = codingLine_[n];
    ++n;
  }
  refLine_[n] = columns_;
  refLine_[n + 1] = columns_;
  b1_ = 1;
  a0_ = 0;
  codingLine_[0] = 0;
  int32_t position = 0;
  while (codingLine_[static_cast<size_t>(a0_)] < columns_) {
    const int32_t bits = LookBits(kModeLookBits);
    const TModeEntry entry = bits < 0 ? TModeEntry{} : ModeTable()[static_cast<size_t>(bits)];
    if (entry.mode == TMode::None) return false;  // end of data, end-of-line or extension code
    SkipBits(entry.length);
    const int32_t b1 = refLine_[static_cast<size_t>(b1_)];
    switch (entry.mode) {
      case TMode::Pass:
        if (b1 < columns_) {
          position = refLine_[static_cast<size_t>(b1_) + 1];
          b1_ += 2;
        }
        break;
      case TMode::Horizontal: {
        const bool black = a0_ % 2 == 1;
        const int32_t first = ReadRun(black);
        const int32_t second = ReadRun(!black);
        if (first == 0 && second == 0) break;
        AppendChange(position + first);
        AppendChange(codingLine_[static_cast<size_t>(a0_)] + second);
        position = codingLine_[static_cast<size_t>(a0_)];
        MoveB1On(position);
        break;
      }
      case TMode::V0:
      case TMode::VR1:
      case TMode::VR2:
      case TMode::VR3: {
        const int32_t a1 = b1 + (static_cast<int32_t>(entry.mode) - static_cast<int32_t>(TMode::V0));
        AppendChange(a1);
        if (a1 >= columns_) break;
        position = codingLine_[static_cast<size_t>(a0_)];
        ++b1_;
        MoveB1On(position);
        break;
      }
      default: {  // VL1..VL3
        const int32_t a1 = b1 - (static_cast<int32_t>(entry.mode) - static_cast<int32_t>(TMode::VR3));
        // a1 must lie right of a0; only the row's first element may be 0.
        const bool atRowStart = a0_ == 0 && position == 0 && a1 == 0;
        if (a1 <= position && !atRowStart) break;
        AppendChange(a1);
        position = codingLine_[static_cast<size_t>(a0_)];
        --b1_;
        MoveB1On(position);
        break;
      }
    }
  }
  return true;
}

void TovCCITTDecode::DecodeOneDimensionalRow() {
  a0_ = 0;
  codingLine_[0] = 0;
  bool black = false;
  while (codingLine_[static_cast<size_t>(a0_)] < columns_) {
    const int32_t position = codingLine_[static_cast<size_t>(a0_)] + ReadRun(black);
    if (position > columns_) rowError_ = true;
    AppendChange(position);
    black = !black;
  }
}

// The return-to-control sequence of T.4 is six end-of-line codes; the first
// two have been read.
void TovCCITTDecode::SkipReturnToControl() {
  const int32_t tagBits = k_ > 0 ? 1 : 0;
  if (k_ >= 0) {
    for (int i = 0; i < 4; ++i) SkipBits(12 + tagBits);
  }
}

// A damaged row with EndOfLine set: the decoder waits for the next
// end-of-line code. False when the data ends first.
bool TovCCITTDecode::ResyncAfterBadRow() {
  int32_t code = LookBits(13);
  while (code >= 0 && (code >> 1) != kEndOfLine) {
    SkipBits(1);
    code = LookBits(13);
  }
  if (code < 0) return false;
  SkipBits(12);
  if (k_ > 0) {
    nextLine2D_ = (code & 1) == 0;
    SkipBits(1);
  }
  return true;
}

// Everything between one row's codes and the next: alignment, end-of-line,
// tag bit, end of block. False when the row must not be handed out.
bool TovCCITTDecode::FinishRow() {
  // EncodedByteAlign: each row's codes start on a byte. T.6 rows have no
  // end-of-line, so the fill comes right after the row. T.4 fill bits come
  // before an end-of-line code that ends on a byte; aligning first would cut
  // that code in two, so Group 3 aligns only when no end-of-line follows.
  if (encodedByteAlign_ && k_ < 0) AlignToByte();
  bool gotEndOfLine = false;
  if (!endOfBlock_ && row_ + 1 == rows_) {
    eof_ = true;
  } else {
    const int32_t code = SkipFillBits();
    if (code == kEndOfLine) {
      SkipBits(12);
      gotEndOfLine = true;
    } else if (code < 0) {
      eof_ = true;
    }
  }
  if (encodedByteAlign_ && k_ >= 0 && !gotEndOfLine) AlignToByte();
  if (!eof_ && k_ > 0) {
    nextLine2D_ = LookBits(1) == 0;
    SkipBits(1);
  }
  if (endOfBlock_ && gotEndOfLine) {
    if (LookBits(12) == kEndOfLine) {
      SkipBits(12 + (k_ > 0 ? 1 : 0));
      SkipReturnToControl();
      eof_ = true;
    }
  } else if (rowError_ && endOfLine_ && !ResyncAfterBadRow()) {
    return false;
  }
  return true;
}

bool TovCCITTDecode::DecodeRow() {
  // Every code word holds a 1 bit and the fill before an end-of-line has
  // been skipped, so twelve zero bits (or none left) are the padding after
  // the last row, not a row of one-pixel runs.
  if (LookBits(12) <= 0) return false;
  rowError_ = false;
  if (nextLine2D_) {
    if (!DecodeTwoDimensionalRow()) return false;
  } else {
    DecodeOneDimensionalRow();
  }
  if (!FinishRow()) return false;
  if (!budget_.Produce((static_cast<uint64_t>(columns_) + 7) / 8)) return false;
  outPos_ = 0;
  outRun_ = 0;
  ++row_;
  return true;
}

int32_t TovCCITTDecode::NextByte() {
  if (outPos_ >= columns_) {
    if (eof_) return -1;
    if (!DecodeRow()) {
      eof_ = true;
      return -1;
    }
  }
  uint32_t byte = 0;
  int32_t filled = 0;
  while (filled < 8 && outPos_ < columns_) {
    while (codingLine_[static_cast<size_t>(outRun_) + 1] <= outPos_) ++outRun_;
    const int32_t take = std::min(codingLine_[static_cast<size_t>(outRun_) + 1] - outPos_, 8 - filled);
    if (outRun_ % 2 == 0) byte |= (0xFFu >> filled) & ~(0xFFu >> (filled + take));
    filled += take;
    outPos_ += take;
  }
  if (blackIs1_) byte ^= 0xFFu;
  return static_cast<int32_t>(byte);
}

int32_t TovCCITTDecode::LookChar() {
  if (buffered_ < 0) buffered_ = NextByte();
  return buffered_;
}

int32_t TovCCITTDecode::GetChar() {
  const int32_t c = LookChar();
  buffered_ = -1;
  return c;
}

}  // namespace orv
