#pragma once

#include <array>
#include <cstdint>
#include <string>

// What a document's readers skipped because its data was damaged, counted
// by kind. The readers keep going with their fallback (a picture left out,
// rows kept up to the damage); the report says how often that happened.
namespace orv::pdx {

enum class TPDFDamageKind : uint8_t {
  JpegPicture,      // DCT data the JPEG codec refused
  FaxPicture,       // two-dimensional fax data cut off at an invalid code
  Jbig2Picture,     // JBIG2 data cut off at a segment it could not read
  Jpeg2000Picture,  // JPEG 2000 data the codec refused
  PictureNotDrawn,  // a decoded picture that could not be encoded or drawn
  InlineImageNumber,  // an inline image header number that did not read
  StreamData,       // a stream whose filter chain failed, read as empty
};
inline constexpr size_t kPDFDamageKinds = 7;

// Counts stop at limits::kMaxDamageCount a kind: a file damaged in every
// image of every page still costs one small array. A document owns one;
// its readers record into it through the structure they parse into.
class TPDFDamageReport {
 public:
  void Record(TPDFDamageKind kind) noexcept;
  uint32_t Count(TPDFDamageKind kind) const noexcept { return counts_[Index(kind)]; }
  // True once the kind's count reached the cap: more may have gone uncounted.
  bool Capped(TPDFDamageKind kind) const noexcept { return capped_[Index(kind)]; }
  bool Empty() const noexcept;
  void Clear() noexcept { *this = {}; }
  // The damage recorded after earlier was copied from this report. A kind
  // that passed the cap since then counts at least one and is capped; one
  // already past it then shows nothing new.
  TPDFDamageReport Since(const TPDFDamageReport& earlier) const noexcept;
  // One line naming every kind seen with its count ("or more" at the cap);
  // empty when nothing was recorded.
  std::string Text() const;

 private:
  static size_t Index(TPDFDamageKind kind) noexcept { return static_cast<size_t>(kind); }

  std::array<uint32_t, kPDFDamageKinds> counts_{};
  std::array<bool, kPDFDamageKinds> capped_{};
};

}  // namespace orv::pdx
