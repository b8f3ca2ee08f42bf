#pragma once

#include <string>
#include <vector>

#include "PDColorSpace.h"

namespace orv {

// A palette of up to 256 colours in a base space.
class TovPDIndexedColorSpace : public TovPDColorSpace {
 public:
  TovPDIndexedColorSpace(TovPDBaseObject* object, int32_t depth, TovPDDocument* document);
  void GetDefaultColor(TovPDColor& components) const override { components[0] = 0; }
  int32_t GetComponentCount() const override { return 1; }
  TovPDColorSpaceKind GetKind() const override { return TovPDColorSpaceKind::Indexed; }
  void GetDefaultRanges(TovPDRanges& minimums, TovPDRanges& extents, int32_t maximumSample) const override;
  void GetGray(const TovPDColor& components, TovPDColor& gray) const override;
  void GetRGB(const TovPDColor& components, TovPDColor& rgb) const override;
  void GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const override;
  std::unique_ptr<TovPDColorSpace> Copy() const override;

  TovPDColorSpace* GetBase() const { return base_.get(); }
  int32_t GetHiVal() const { return hival_; }
  const std::vector<uint8_t>& GetLookup() const { return lookup_; }
  const std::string& GetLookupText() const { return lookupText_; }

 private:
  void Read(int32_t depth);
  void ReadLookup(TovPDBaseObject* value);
  // The base's components for the palette entry a colour selects; false
  // when the space has no usable palette.
  bool BaseColor(const TovPDColor& components, TovPDColor& base) const;

  std::unique_ptr<TovPDColorSpace> base_;
  int32_t hival_ = -1;
  std::vector<uint8_t> lookup_;
  std::string lookupText_;
};

}  // namespace orv
