/*
 * Inflates zlib data from source_ (an RFC 1950 header, then RFC 1951 blocks), optionally passing
 * the output through a predictor stage. Each Fill decodes one literal, one match or up to 32768
 * stored bytes into window_ at index_. remain_ counts the bytes there not yet handed out, and
 * GetRawChar hands them out one at a time. Bits are taken from the source least significant first
 * through NeedBits and ReadBits. budget_ counts input consumed and output produced. A decoding
 * error or a refused output calls Fail, which ends the data instead of throwing. Reset reads the
 * header and must come before reading.
 */
#include "FlateDecode.h"

#include <algorithm>

#include "Stream.h"
#include "StreamExceptions.h"

namespace orv {

namespace {

// Window positions wrap modulo 32768, the largest distance deflate can refer back.
constexpr int32_t kWindowMask = 0x7FFF;
// One stored piece fills at most the whole window, and Fill only runs when remain_ is 0, so no
// unread byte is overwritten.
constexpr int32_t kMaxStoredPiece = 32768;
constexpr int32_t kMaxCodeLength = 15;
constexpr int32_t kEndOfBlock = 256;
constexpr int32_t kMaxDistanceCodes = 30;

struct TLengthCode {
  int32_t extraBits;
  int32_t base;
};

// RFC 1951 3.2.5; symbols 286 and 287, which no encoder emits, repeat 285.
constexpr TLengthCode kLengthCodes[31] = {
    {0, 3},   {0, 4},   {0, 5},   {0, 6},   {0, 7},   {0, 8},   {0, 9},   {0, 10},  {1, 11}, {1, 13}, {1, 15},
    {1, 17},  {2, 19},  {2, 23},  {2, 27},  {2, 31},  {3, 35},  {3, 43},  {3, 51},  {3, 59}, {4, 67}, {4, 83},
    {4, 99},  {4, 115}, {5, 131}, {5, 163}, {5, 195}, {5, 227}, {0, 258}, {0, 258}, {0, 258}};

constexpr TLengthCode kDistanceCodes[kMaxDistanceCodes] = {
    {0, 1},     {0, 2},     {0, 3},      {0, 4},      {1, 5},      {1, 7},     {2, 9},     {2, 13},
    {3, 17},    {3, 25},    {4, 33},     {4, 49},     {5, 65},     {5, 97},    {6, 129},   {6, 193},
    {7, 257},   {7, 385},   {8, 513},    {8, 769},    {9, 1025},   {9, 1537},  {10, 2049}, {10, 3073},
    {11, 4097}, {11, 6145}, {12, 8193},  {12, 12289}, {13, 16385}, {13, 24577}};

// Order in which a dynamic block lists the code-length code's lengths.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

using THuffmanTable = TovFlateDecode::THuffmanTable;

// Deflate sends Huffman codes starting with their top bit, while bits are taken least significant
// first, so tables are indexed by the reversed code: code 110 of length 3 becomes 011, index 3.
uint32_t ReverseBits(uint32_t code, int32_t length) {
  uint32_t reversed = 0;
  for (int32_t i = 0; i < length; ++i, code >>= 1) reversed = (reversed << 1) | (code & 1);
  return reversed;
}

// Canonical codes (RFC 1951 3.2.2). Over-full or incomplete sets are not
// rejected: a later code overwrites, a missing one stays empty.
THuffmanTable BuildTable(std::span<const uint8_t> lengths) {
  THuffmanTable table;
  for (uint8_t length : lengths) table.maxLen = std::max<int32_t>(table.maxLen, length);
  // The table has 2^maxLen entries, so each lookup is one step whatever the code length.
  table.entries.assign(size_t{1} << table.maxLen, {});
  int32_t lengthCount[kMaxCodeLength + 1] = {};
  for (uint8_t length : lengths) ++lengthCount[length];
  // A length of 0 marks an unused symbol and must take no code space.
  lengthCount[0] = 0;
  uint32_t nextCode[kMaxCodeLength + 1] = {};
  uint32_t code = 0;
  for (int32_t bits = 1; bits <= kMaxCodeLength; ++bits) {
    // For lengths (3,3,3,3,3,2,4,4) the counts are one of 2 bits, five of 3 and two of 4. This
    // gives nextCode 0 for 2 bits, (0+1)<<1 = 2 for 3 bits and (2+5)<<1 = 14 for 4 bits.
    code = (code + static_cast<uint32_t>(lengthCount[bits - 1])) << 1;
    nextCode[bits] = code;
  }
  for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    int32_t length = lengths[symbol];
    if (length == 0) continue;
    // Every index whose low `length` bits equal the reversed code gets the entry, stepping by
    // 2^length. A 7-bit code in a 9-bit table fills 4 entries.
    for (size_t i = ReverseBits(nextCode[length]++, length); i < table.entries.size(); i += size_t{1} << length)
      table.entries[i] = {static_cast<uint8_t>(length), static_cast<uint16_t>(symbol)};
  }
  return table;
}

// RFC 1951 3.2.6.
const THuffmanTable& FixedLiteralTable() {
  static const THuffmanTable table = [] {
    uint8_t lengths[288];
    // Lengths are 8 bits for 0-143, 9 for 144-255, 7 for 256-279 and 8 for 280-287, so maxLen is 9
    // and the table has 512 entries.
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
    return BuildTable(lengths);
  }();
  return table;
}

// Thirty codes of five bits: symbols 30 and 31 have no entry and fail.
const THuffmanTable& FixedDistanceTable() {
  static const THuffmanTable table = [] {
    uint8_t lengths[kMaxDistanceCodes];
    std::fill(lengths, lengths + kMaxDistanceCodes, 5);
    return BuildTable(lengths);
  }();
  return table;
}

}  // namespace

TovFlateDecode::TovFlateDecode(TovStream& predictorInput, TovStream* source, int32_t predictor, int32_t columns,
                               int32_t colors, int32_t bitsPerComponent)
    : source_(source) {
  // Predictor 1 means no prediction.
  if (predictor == 1) return;
  auto stage = std::make_unique<TovStreamPredictor>(predictorInput, predictor, colors, columns, bitsPerComponent);
  // When the predictor stage cannot be set up, output is handed out unpredicted.
  if (stage->IsOk()) predictor_ = std::move(stage);
}

TovFlateDecode::~TovFlateDecode() = default;

void TovFlateDecode::Reset() {
  if (!source_) throw StreamExceptions::ExInvalidStream();
  index_ = 0;
  remain_ = 0;
  bitBuffer_ = 0;
  bitCount_ = 0;
  compressedBlock_ = false;
  storedLength_ = 0;
  // With endOfBlock_ set, the first Fill starts a block. endOfData_ stays set unless the header is
  // accepted below, so a bad header yields an empty stream.
  endOfBlock_ = true;
  endOfData_ = true;
  source_->Reset();
  budget_.Restart();
  if (predictor_) predictor_->Reset();
  // RFC 1950 header: deflate method, header check, no preset dictionary.
  int32_t cmf = ReadSourceByte();
  int32_t flg = ReadSourceByte();
  // The header must give method 8, make CMF*256+FLG a multiple of 31 and have the preset
  // dictionary bit 0x20 clear. For example, 0x78 0x9C gives 30876 = 31*996.
  if (cmf < 0 || flg < 0 || (cmf & 0x0F) != 8 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0) return;
  endOfData_ = false;
}

int32_t TovFlateDecode::LookChar() { return predictor_ ? predictor_->LookChar() : RawLookChar(); }

int32_t TovFlateDecode::GetChar() { return predictor_ ? predictor_->GetChar() : GetRawChar(); }

int32_t TovFlateDecode::GetRawChar() {
  int32_t c = RawLookChar();
  if (c >= 0) {
    index_ = (index_ + 1) & kWindowMask;
    --remain_;
  }
  return c;
}

int32_t TovFlateDecode::RawLookChar() {
  // A Fill can produce nothing, such as at an end-of-block symbol, a block header or an empty
  // stored block, so filling repeats until bytes appear or the data ends.
  while (remain_ == 0) {
    if (endOfBlock_ && endOfData_) return -1;
    Fill();
  }
  return window_[static_cast<size_t>(index_)];
}

void TovFlateDecode::Fill() {
  if (!source_) throw StreamExceptions::ExInvalidStream();
  if (endOfBlock_ && !StartBlock()) return;
  if (compressedBlock_)
    FillCompressed();
  else
    FillStored();
}

void TovFlateDecode::Fail() {
  endOfData_ = true;
  endOfBlock_ = true;
  remain_ = 0;
}

bool TovFlateDecode::StartBlock() {
  int32_t header = ReadBits(3);
  bool ok = header >= 0;
  // BFINAL marks this block as the last. Reading stops only once this block has also ended.
  if (ok && (header & 1) != 0) endOfData_ = true;
  // BTYPE 0 is stored, 1 uses the fixed codes and 2 reads dynamic codes. BTYPE 3 or a short source
  // fails.
  switch (ok ? header >> 1 : -1) {
    case 0:
      compressedBlock_ = false;
      ok = StartStoredBlock();
      break;
    case 1:
      compressedBlock_ = true;
      literalTable_ = &FixedLiteralTable();
      distanceTable_ = &FixedDistanceTable();
      break;
    case 2:
      compressedBlock_ = true;
      ok = ReadDynamicTables();
      break;
    default:
      ok = false;
  }
  if (!ok) {
    Fail();
    return false;
  }
  endOfBlock_ = false;
  return true;
}

bool TovFlateDecode::StartStoredBlock() {
  // Skip to the byte boundary only: whole bytes the code look-ahead already
  // took from the source belong to the block and are read first.
  ReadBits(bitCount_ % 8);
  // LEN and NLEN come through the bit buffer, 16 bits each. A short source fails the block.
  int32_t length = ReadBits(16);
  int32_t complement = ReadBits(16);
  if (length < 0 || complement < 0) return false;
  storedLength_ = length;
  return true;
}

void TovFlateDecode::FillStored() {
  // For example, a stored length of 70000 comes out in pieces of 32768, 32768 and 4464.
  int32_t count = std::min(storedLength_, kMaxStoredPiece);
  if (!budget_.Produce(static_cast<uint64_t>(count))) return Fail();
  int32_t copied = 0;
  for (; copied < count; ++copied) {
    int32_t c = ReadBits(8);
    if (c < 0) {
      // Truncated stored data keeps the bytes copied so far and then ends.
      endOfData_ = true;
      endOfBlock_ = true;
      break;
    }
    window_[static_cast<size_t>((index_ + copied) & kWindowMask)] = static_cast<uint8_t>(c);
  }
  remain_ = copied;
  // The full count is subtracted even after a truncation, because endOfData_ is already set.
  storedLength_ -= count;
  if (storedLength_ == 0) endOfBlock_ = true;
}

void TovFlateDecode::FillCompressed() {
  int32_t symbol = ReadSymbol(*literalTable_);
  if (symbol < 0) return Fail();
  if (symbol < kEndOfBlock) {
    if (!budget_.Produce(1)) return Fail();
    window_[static_cast<size_t>(index_)] = static_cast<uint8_t>(symbol);
    remain_ = 1;
    return;
  }
  if (symbol == kEndOfBlock) {
    endOfBlock_ = true;
    remain_ = 0;
    return;
  }
  // Symbols 257 to 287 index the table at 0 to 30.
  const TLengthCode& lengthCode = kLengthCodes[symbol - 257];
  int32_t lengthExtra = ReadBits(lengthCode.extraBits);
  int32_t distanceSymbol = lengthExtra < 0 ? -1 : ReadSymbol(*distanceTable_);
  // Distance symbols 30 and 31 have no base and fail.
  if (distanceSymbol < 0 || distanceSymbol >= kMaxDistanceCodes) return Fail();
  const TLengthCode& distanceCode = kDistanceCodes[distanceSymbol];
  int32_t distanceExtra = ReadBits(distanceCode.extraBits);
  // For example, symbol 266 is {1, 13}, so an extra bit of 1 gives length 14.
  int32_t length = lengthCode.base + lengthExtra;
  if (distanceExtra < 0 || !budget_.Produce(static_cast<uint64_t>(length))) return Fail();
  // from may be negative and wraps through the mask: index_ 3 with distance 7 gives -4, which
  // reads position 32764.
  int32_t from = index_ - (distanceCode.base + distanceExtra);
  // Byte by byte: an overlapping copy repeats the bytes it has just written.
  for (int32_t k = 0; k < length; ++k)
    window_[static_cast<size_t>((index_ + k) & kWindowMask)] = window_[static_cast<size_t>((from + k) & kWindowMask)];
  remain_ = length;
}

bool TovFlateDecode::ReadDynamicTables() {
  int32_t literalCount = ReadBits(5);
  int32_t distanceCount = ReadBits(5);
  int32_t codeLengthCount = ReadBits(4);
  if (literalCount < 0 || distanceCount < 0 || codeLengthCount < 0) return false;
  literalCount += 257;
  distanceCount += 1;
  // HLIT gives up to 288 literal codes and HDIST up to 32 distance codes. Only 30 distance codes
  // are allowed, which keeps both within lengths.
  if (distanceCount > kMaxDistanceCodes) return false;
  uint8_t codeLengthLengths[19] = {};
  // The HCLEN+4 lengths arrive in kCodeLengthOrder, and the rest stay 0.
  for (int32_t i = 0; i < codeLengthCount + 4; ++i) {
    int32_t length = ReadBits(3);
    if (length < 0) return false;
    codeLengthLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(length);
  }
  std::array<uint8_t, 288 + kMaxDistanceCodes> lengths{};
  // Literal and distance lengths are read as one sequence, so a repeat may run from one into the
  // other.
  std::span<uint8_t> used(lengths.data(), static_cast<size_t>(literalCount + distanceCount));
  if (!ReadCodeLengths(BuildTable(codeLengthLengths), used)) return false;
  dynamicLiteralTable_ = BuildTable(used.first(static_cast<size_t>(literalCount)));
  dynamicDistanceTable_ = BuildTable(used.subspan(static_cast<size_t>(literalCount)));
  literalTable_ = &dynamicLiteralTable_;
  distanceTable_ = &dynamicDistanceTable_;
  return true;
}

bool TovFlateDecode::ReadCodeLengths(const THuffmanTable& codeLengthCode, std::span<uint8_t> lengths) {
  size_t i = 0;
  uint8_t previous = 0;
  while (i < lengths.size()) {
    int32_t symbol = ReadSymbol(codeLengthCode);
    if (symbol < 0) return false;
    if (symbol < 16) {
      previous = static_cast<uint8_t>(symbol);
      lengths[i++] = previous;
      continue;
    }
    // 16 repeats the previous length, 17 and 18 write runs of zeros.
    int32_t extra = ReadBits(symbol == 16 ? 2 : symbol == 17 ? 3 : 7);
    if (extra < 0) return false;
    // Symbol 16 repeats 3-6 times, 17 repeats 3-10 times and 18 repeats 11-138 times.
    size_t repeat = static_cast<size_t>(extra) + (symbol == 18 ? 11 : 3);
    // After a run of zeros, a following 16 repeats zero.
    if (symbol != 16) previous = 0;
    // A run past the declared count fails the table.
    if (i + repeat > lengths.size()) return false;
    std::fill_n(lengths.begin() + static_cast<std::ptrdiff_t>(i), repeat, previous);
    i += repeat;
  }
  return true;
}

int32_t TovFlateDecode::ReadSourceByte() {
  int32_t c = source_->GetChar();
  // Only bytes actually delivered count as consumed input.
  if (c >= 0) budget_.Consume();
  return c;
}

bool TovFlateDecode::NeedBits(int32_t count) {
  while (bitCount_ < count) {
    int32_t c = ReadSourceByte();
    if (c < 0) return false;
    // New bytes go above the held bits. ReadBits needs at most 16 bits with up to 7 left over, so
    // 32 bits are enough.
    bitBuffer_ |= static_cast<uint32_t>(c) << bitCount_;
    bitCount_ += 8;
  }
  return true;
}

int32_t TovFlateDecode::ReadBits(int32_t count) {
  if (!NeedBits(count)) return -1;
  // A count of 0 answers 0 without reading, as for length codes with no extra bits.
  int32_t value = static_cast<int32_t>(bitBuffer_ & ((1u << count) - 1));
  bitBuffer_ >>= count;
  bitCount_ -= count;
  return value;
}

// One table lookup. Near the end of the data fewer than maxLen bits may be
// left (deflate data without its checksum); a code that fits them decodes.
int32_t TovFlateDecode::ReadSymbol(const THuffmanTable& table) {
  // The result is ignored on purpose: a short source still leaves what bits there are for the
  // lookup.
  NeedBits(table.maxLen);
  const auto& entry = table.entries[bitBuffer_ & ((1u << table.maxLen) - 1)];
  // A length of 0 means no code matches these bits. A length above bitCount_ means the code needs
  // bits the source no longer has.
  if (entry.length == 0 || entry.length > bitCount_) return -1;
  bitBuffer_ >>= entry.length;
  bitCount_ -= entry.length;
  return entry.symbol;
}

}  // namespace orv
