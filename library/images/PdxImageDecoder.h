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
// What EncodedStream holds when a decoding path filled it.
enum class TPDFEncodedKind : uint8_t { None = 0, Jpeg = 1, Tiff = 3, Png = 4 };

class TPDFImageDecoder {
 public:
  using TLookupObject = std::function<TPDFObject*(TPDFObject*)>;
  // Makes the converter of a Lab, Separation or DeviceN space array;
  // nothing when it cannot.
  using TMakeSpaceConverter =
      std::function<std::unique_ptr<TPDFImageSpaceConverter>(TPDFImageSpace family, TPDFArray& array)>;

  void SetCmykToRgb(TPDFCmykToRgb convert) { sample_.CmykToRgb = std::move(convert); }
  void SetSpaceConverterMaker(TMakeSpaceConverter make) { makeSpaceConverter_ = std::move(make); }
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

  // Set before loading: keep the decoded bitmap instead of a PNG of it.
  bool EncodedOutput = false;
  TPDFEncodedKind EncodedKind = TPDFEncodedKind::None;
  std::string EncodedStream;  // empty until a path fills it

  // Post-conversions of a 24-bit bitmap; each does nothing without its
  // profile or space.
  void ApplyICCProfile(TPDFSampleBitmap& bitmap);
  void ApplyLab(TPDFSampleBitmap& bitmap);
  void ApplySeparation(TPDFSampleBitmap& bitmap);
  void ApplyDeviceN(TPDFSampleBitmap& bitmap);

 private:
  // colorSpace, when given, stands for the dictionary's /ColorSpace.
  void LoadFromDictionary(const TPDFDictionary& dictionary, std::string data, TPDFObject* colorSpace = nullptr);
  TPDFImageSpace ResolveColorSpace(TPDFObject* object, int depth);
  TPDFImageSpace ResolveIndexed(TPDFArray& array, int depth);
  TPDFImageSpace ResolveIccBased(TPDFArray& array);
  void ReadMasks(const TPDFDictionary& dictionary);
  std::optional<TPDFSampleBitmap> DecodeNestedMask(TPDFObject* object);
  void ApplyFilters(const TPDFDictionary& dictionary);
  void ApplyFilter(const std::string& name, TPDFDictionary* parms, size_t cap);
  TPDFImageSpace MakeSpaceConverter(TPDFImageSpace family, TPDFArray& array);
  void ConvertSamples();
  void PostConvert(TPDFSampleBitmap& bitmap);
  void EncodeStencil();
  void EncodeAsPng();

  TPDFSampleImage sample_;
  TMakeSpaceConverter makeSpaceConverter_;
  std::unique_ptr<TPDFImageSpaceConverter> spaceConverter_;
  TPDFImageSpace convertedSpace_ = TPDFImageSpace::None;
};

}  // namespace orv::pdx
