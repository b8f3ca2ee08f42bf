#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PdxImageSamples.h"
#include "PdxInlineImage.h"
#include "PdxStructure.h"

// One PDF image XObject read into a bitmap: the image dictionary, its colour
// space, masks and filter chain, then the sample conversion. The colour
// manager lives above this library; the renderer hands its CMYK conversion
// in through SetCmykToRgb.
namespace orv::pdx {

enum class TPDFMaskKind : uint8_t { None = 0, Stencil = 1, MaskImage = 2, SoftMask = 3, ColorKey = 4 };

class TPDFImageDecoder {
 public:
  using TLookupObject = std::function<TPDFObject*(TPDFObject*)>;

  void SetCmykToRgb(TPDFCmykToRgb convert) { sample_.CmykToRgb = std::move(convert); }
  void LoadFromObject(TPDFStream* image);
  // An inline image's header is read as a dictionary of owner.
  void LoadFromInlineImage(const TPDFInlineImage& record, TPDFStructure& owner);
  TPDFObject* LookupObject(TPDFObject* object) const;

  TLookupObject OnLookupObject;
  bool IsMask = false;

  bool Ready = false;
  int32_t Width = 0;
  int32_t Height = 0;
  TPDFMaskKind MaskKind = TPDFMaskKind::None;
  std::optional<TPDFSampleBitmap> Bitmap;
  std::optional<TPDFSampleBitmap> MaskBitmap;
  std::vector<double> ColorKey;
  std::string IccProfile;
  std::string DecodeText;
  std::string Data;  // as stored, then after the filter chain

  TPDFImageSpace ColorSpace() const { return sample_.Space; }

 private:
  void LoadFromDictionary(const TPDFDictionary& dictionary, std::string data);
  TPDFImageSpace ResolveColorSpace(TPDFObject* object, int depth);
  TPDFImageSpace ResolveIndexed(TPDFArray& array, int depth);
  TPDFImageSpace ResolveIccBased(TPDFArray& array);
  void ReadMasks(const TPDFDictionary& dictionary);
  std::optional<TPDFSampleBitmap> DecodeNestedMask(TPDFObject* object);
  void ApplyFilters(const TPDFDictionary& dictionary);
  void ApplyFilter(const std::string& name, TPDFDictionary* parms, size_t cap);
  void ConvertSamples();

  TPDFSampleImage sample_;
};

}  // namespace orv::pdx
