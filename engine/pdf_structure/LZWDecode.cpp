/*
 * ReadCode pulls variable-width codes from the source bytes. NextString turns each code into its
 * bytes in string_ and adds the next table entry. RawLookChar hands those bytes out one at a time
 * through stringIndex_. With a predictor set, LookChar and GetChar go through it, and it reads
 * through the filter stream's GetRawChar. The budget counts each source byte and each decoded
 * string, and a refusal ends the output as corrupt data does.
 */
#include "LZWDecode.h"

#include "Stream.h"
#include "StreamExceptions.h"

namespace orv {

namespace {

constexpr int32_t kClearCode = 256;
constexpr int32_t kEndCode = 257;
constexpr int32_t kFirstEntry = 258;

}  // namespace

TovLZWDecode::TovLZWDecode(TovStream& predictorInput, TovStream* source, int32_t predictor, int32_t columns,
                           int32_t colors, int32_t bitsPerComponent, int32_t earlyChange)
    : source_(source), earlyChange_(earlyChange != 0 ? 1 : 0) {
  ClearTable();
  // Predictor 1 means none. A predictor that is not ok is dropped, and the raw LZW bytes are
  // answered instead.
  if (predictor == 1) return;
  auto stage = std::make_unique<TovStreamPredictor>(predictorInput, predictor, colors, columns, bitsPerComponent);
  if (stage->IsOk()) predictor_ = std::move(stage);
}

TovLZWDecode::~TovLZWDecode() = default;

void TovLZWDecode::Reset() {
  if (!source_) throw StreamExceptions::ExInvalidStream();
  source_->Reset();
  end_ = false;
  bitBuffer_ = 0;
  bitCount_ = 0;
  ClearTable();
  budget_.Restart();
  if (predictor_) predictor_->Reset();
}

void TovLZWDecode::ClearTable() {
  nextCode_ = kFirstEntry;
  codeWidth_ = 9;
  stringLength_ = 0;
  stringIndex_ = 0;
  firstCode_ = true;
}

int32_t TovLZWDecode::LookChar() { return predictor_ ? predictor_->LookChar() : RawLookChar(); }

int32_t TovLZWDecode::GetChar() { return predictor_ ? predictor_->GetChar() : GetRawChar(); }

int32_t TovLZWDecode::GetRawChar() {
  int32_t c = RawLookChar();
  if (c >= 0) ++stringIndex_;
  return c;
}

int32_t TovLZWDecode::RawLookChar() {
  if (end_) return -1;
  if (stringIndex_ >= stringLength_ && !NextString()) return -1;
  return string_[static_cast<size_t>(stringIndex_)];
}

int32_t TovLZWDecode::ReadCode() {
  while (bitCount_ < codeWidth_) {
    int32_t c = source_->GetChar();
    if (c < 0) return -1;
    budget_.Consume();
    bitBuffer_ = (bitBuffer_ << 8) | static_cast<uint32_t>(c);
    bitCount_ += 8;
  }
  bitCount_ -= codeWidth_;
  // Example: with 9-bit codes and two bytes read, bitCount_ goes from 16 to 7, and the code is the
  // upper 9 of those 16 bits.
  return static_cast<int32_t>((bitBuffer_ >> bitCount_) & ((1u << codeWidth_) - 1));
}

bool TovLZWDecode::NextString() {
  int32_t code = ReadCode();
  while (code == kClearCode) {
    ClearTable();
    code = ReadCode();
  }
  const int32_t previousLength = stringLength_;
  if (code < 0 || code == kEndCode) {
    end_ = true;
    return false;
  }
  if (code < kClearCode) {
    string_[0] = static_cast<uint8_t>(code);
    stringLength_ = 1;
  } else if (code < nextCode_) {
    // Back to front through the prefix chain of the entry.
    stringLength_ = table_[static_cast<size_t>(code)].length;
    int32_t walk = code;
    // Each entry keeps only its last byte and its prefix code. The chain ends at a byte code below
    // 256, which becomes string_[0].
    for (int32_t i = stringLength_ - 1; i > 0; --i) {
      string_[static_cast<size_t>(i)] = table_[static_cast<size_t>(walk)].last;
      walk = table_[static_cast<size_t>(walk)].prefix;
    }
    string_[0] = static_cast<uint8_t>(walk);
  } else if (code == nextCode_ && !firstCode_) {
    // The entry being defined: the previous string and its own first byte.
    string_[static_cast<size_t>(previousLength)] = string_[0];
    stringLength_ = previousLength + 1;
  } else {
    end_ = true;
    return false;
  }
  if (!budget_.Produce(static_cast<uint64_t>(stringLength_))) {
    end_ = true;
    return false;
  }
  // The new entry is the previous string plus this string's first byte.
  if (!firstCode_) AddEntry(previousLength);
  firstCode_ = false;
  previousCode_ = code;
  stringIndex_ = 0;
  UpdateCodeWidth();
  return true;
}

void TovLZWDecode::AddEntry(int32_t previousLength) {
  // A full table takes no more entries: encoders that do not clear in time
  // go on with 12-bit codes for the entries they have.
  if (nextCode_ >= kTableSize) return;
  table_[static_cast<size_t>(nextCode_)] = {previousLength + 1, previousCode_, string_[0]};
  ++nextCode_;
}

void TovLZWDecode::UpdateCodeWidth() {
  int32_t reach = nextCode_ + earlyChange_;
  // Example: with EarlyChange, nextCode_ 511 gives a reach of 512, so codes widen to 10 bits one
  // entry sooner than without it.
  codeWidth_ = reach >= 2048 ? 12 : reach >= 1024 ? 11 : reach >= 512 ? 10 : 9;
}

}  // namespace orv
