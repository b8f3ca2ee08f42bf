/*
 * Stream saving and loading for TGraphic, built on its byte virtuals. Saving hands the raw buffer
 * to an untouched memory stream, and writes SaveToBytes' bytes to any other stream. Loading passes
 * the bytes from the position to the end to LoadFromBytes and reads memory streams in place.
 */
#include "Graphic.h"

#include <utility>

#include "CheckedMath.h"
#include "Streams.h"

namespace orv {

TRawBytes TGraphic::SaveToRawBytes() const {
  const std::vector<uint8_t> bytes = SaveToBytes();
  return {bytes.begin(), bytes.end()};
}

void TGraphic::SaveToStream(TStream& stream) const {
  // An empty memory stream takes the buffer over: pages are megabytes.
  auto* memory = dynamic_cast<TMemoryStream*>(&stream);
  // Only an empty stream at position 0 qualifies, since Assign replaces all content.
  if (memory && memory->GetSize() == 0 && memory->GetPosition() == 0) {
    TRawBytes bytes = SaveToRawBytes();
    const auto size = static_cast<int64_t>(bytes.size());
    if (size > INT32_MAX) throw EStreamError("Stream write error");
    memory->Assign(std::move(bytes));
    // The position ends after the data, as it would after a write.
    memory->SetPosition(size);
    return;
  }
  const std::vector<uint8_t> bytes = SaveToBytes();
  if (stream.Write(bytes.data(), SaturateCast<int32_t>(bytes.size())) != static_cast<int64_t>(bytes.size()))
    throw EStreamError("Stream write error");
}

void TGraphic::LoadFromStream(TStream& stream) {
  int64_t remaining = stream.GetSize() - stream.GetPosition();
  if (remaining < 0) remaining = 0;
  if (remaining > INT32_MAX) throw EInvalidGraphic("Picture data too large");
  // A memory stream is read in place: pictures can be hundreds of megabytes.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
    // A null pointer is used for an empty span, so no pointer is formed into memory that holds no
    // data.
    const uint8_t* at = remaining == 0 ? nullptr : memory->Memory() + memory->GetPosition();
    LoadFromBytes({at, static_cast<size_t>(remaining)});
    // Advances past the consumed bytes as a read would; if LoadFromBytes raises, the position
    // stays unchanged.
    memory->Seek(remaining, TSeekOrigin::Current);
    return;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(remaining));
  // A short read shrinks the buffer to the bytes actually delivered.
  bytes.resize(static_cast<size_t>(stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()))));
  LoadFromBytes(bytes);
}

}  // namespace orv
