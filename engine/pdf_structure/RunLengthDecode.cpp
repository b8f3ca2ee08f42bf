/*
 * Decodes RunLength packets from the borrowed source one packet at a time. Fill reads a length
 * byte and its data into the 128-byte run_. LookChar and GetChar then hand out run_ until index_
 * reaches count_, when the next packet is read. Reset rewinds the source and clears the packet
 * state and the budget.
 */
#include "RunLengthDecode.h"

#include <algorithm>

#include "Stream.h"
#include "StreamExceptions.h"

namespace orv {

namespace {

constexpr int32_t kEndOfData = 128;

}  // namespace

TovRunLengthDecode::TovRunLengthDecode(TovStream* source) : source_(source) {}

void TovRunLengthDecode::Reset() {
  if (!source_) throw StreamExceptions::ExInvalidStream();
  source_->Reset();
  index_ = 0;
  count_ = 0;
  end_ = false;
  budget_.Restart();
}

int32_t TovRunLengthDecode::LookChar() {
  if (index_ >= count_ && !Fill()) return -1;
  return run_[static_cast<size_t>(index_)];
}

int32_t TovRunLengthDecode::GetChar() {
  int32_t c = LookChar();
  if (c >= 0) ++index_;
  return c;
}

bool TovRunLengthDecode::Fill() {
  if (!source_) throw StreamExceptions::ExInvalidStream();
  if (end_) return false;
  index_ = 0;
  count_ = 0;
  int32_t length = source_->GetChar();
  // Example: length 5 copies 6 bytes, and length 253 repeats the next byte 257 - 253 = 4 times;
  // either kind is at most 128 bytes, the size of run_.
  int32_t wanted = length < kEndOfData ? length + 1 : 257 - length;
  int32_t first = length < 0 || length == kEndOfData ? -1 : source_->GetChar();
  // A run cut short by the end of the source keeps the bytes it has; a repeat
  // run without its byte gives nothing.
  if (length < 0 || first < 0 || !budget_.Produce(static_cast<uint64_t>(wanted))) {
    end_ = true;
    return false;
  }
  // The length byte and the first data byte are charged here; a literal run charges the rest it
  // actually read below.
  budget_.Consume(2);
  run_[0] = static_cast<uint8_t>(first);
  count_ = 1;
  if (length < kEndOfData) {
    for (int32_t c = 0; count_ < wanted; ++count_) {
      if ((c = source_->GetChar()) < 0) {
        end_ = true;
        break;
      }
      run_[static_cast<size_t>(count_)] = static_cast<uint8_t>(c);
    }
    budget_.Consume(static_cast<uint64_t>(count_ - 1));
  } else {
    std::fill(run_.begin() + 1, run_.begin() + wanted, run_[0]);
    count_ = wanted;
  }
  return true;
}

}  // namespace orv
