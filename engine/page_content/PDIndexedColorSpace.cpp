/*
 * Reads an Indexed colour space array (base, hival, lookup) into a palette of base-space bytes.
 * Colours are converted by mapping the index to a palette entry, scaling its bytes into the base's
 * default ranges and asking the base to convert. Any failure while reading leaves the space
 * without a usable palette (no base or hival -1) or with a zero-filled table, so colours come out
 * black or unchanged.
 */
#include "PDIndexedColorSpace.h"

#include <algorithm>

#include "Exception.h"
#include "PDStream.h"
#include "PDString.h"
#include "PDUtils.h"
#include "PDValues.h"

namespace orv {

TovPDIndexedColorSpace::TovPDIndexedColorSpace(TovPDBaseObject* object, int32_t depth, TovPDDocument* document)
    : TovPDColorSpace(object, document) {
  Read(depth);
}

void TovPDIndexedColorSpace::Read(int32_t depth) {
  if (ArrayCount() != 4) return;
  // The base is created one nesting level deeper than this space.
  base_ = CreateColorSpace(ArrayItem(1), "", depth + 1, GetDocument());
  if (!base_) return;
  auto hival = IntegerOf(ArrayItem(2));
  // A hival outside 0..255 leaves hival_ at -1, so BaseColor refuses every colour.
  if (!hival || *hival < 0 || *hival > 255) return;
  hival_ = *hival;
  // The table is zero-filled first, so entries the lookup does not supply stay at 0.
  lookup_.assign(static_cast<size_t>(hival_ + 1) * static_cast<size_t>(base_->GetComponentCount()), 0);
  ReadLookup(ArrayItem(3));
}

void TovPDIndexedColorSpace::ReadLookup(TovPDBaseObject* value) {
  if (!value) return;
  if (value->IsStream()) {
    auto* stream = static_cast<TovPDStream*>(value);
    try {
      stream->Reset();
      // Stream bytes fill the table in order until the stream ends.
      for (uint8_t& entry : lookup_) {
        int32_t byte = stream->GetChar();
        if (byte < 0) break;
        entry = static_cast<uint8_t>(byte);
      }
    } catch (const TException&) {
      // A damaged palette stream leaves the rest of the table black.
    }
    return;
  }
  if (!value->IsString()) return;
  const auto* string = static_cast<const TovPDString*>(value);
  lookupText_ = string->GetValue();
  if (string->IsHex()) {
    // A hex string too short for the whole table leaves it all zero.
    if (lookupText_.size() < 2 * lookup_.size()) return;
    for (size_t i = 0; i < lookup_.size(); ++i) {
      uint8_t byte = 0;
      if (HexToByte(std::string_view(lookupText_).substr(2 * i, 2), byte)) byte = 0;
      lookup_[i] = byte;
    }
  } else if (lookupText_.size() >= lookup_.size()) {
    std::copy_n(lookupText_.begin(), lookup_.size(), lookup_.begin());
  }
}

void TovPDIndexedColorSpace::GetDefaultRanges(TovPDRanges& minimums, TovPDRanges& extents,
                                              int32_t maximumSample) const {
  minimums[0] = 0.0;
  // The index range is 0..maximumSample, so a sample decodes to its own value as an index.
  extents[0] = maximumSample;
}

bool TovPDIndexedColorSpace::BaseColor(const TovPDColor& components, TovPDColor& base) const {
  if (!base_ || hival_ < 0) return false;
  // The index is rounded to nearest and clamped to 0..hival.
  int32_t index = std::clamp(static_cast<int32_t>(FixedToDouble(components[0]) + 0.5), 0, hival_);
  TovPDRanges minimums{};
  TovPDRanges extents{};
  base_->GetDefaultRanges(minimums, extents, hival_);
  int32_t n = base_->GetComponentCount();
  for (int32_t j = 0; j < n; ++j) {
    base[j] = DoubleToFixed(minimums[j] + lookup_[static_cast<size_t>(index * n + j)] / 255.0 * extents[j]);
  }
  return true;
}

void TovPDIndexedColorSpace::GetGray(const TovPDColor& components, TovPDColor& gray) const {
  TovPDColor base{};
  if (BaseColor(components, base)) base_->GetGray(base, gray);
}

void TovPDIndexedColorSpace::GetRGB(const TovPDColor& components, TovPDColor& rgb) const {
  TovPDColor base{};
  if (BaseColor(components, base)) base_->GetRGB(base, rgb);
}

void TovPDIndexedColorSpace::GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const {
  TovPDColor base{};
  if (BaseColor(components, base)) base_->GetCMYK(base, cmyk);
}

std::unique_ptr<TovPDColorSpace> TovPDIndexedColorSpace::Copy() const {
  // The copy re-reads the array at depth 0.
  return std::make_unique<TovPDIndexedColorSpace>(object_, 0, document_);
}

}  // namespace orv
