#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "PdxGenericCanvas.h"
#include "PdxImageSamples.h"
#include "PdxInlineImage.h"
#include "PdxStructure.h"
#include "RawBytes.h"

namespace orv {
class TBitmap;
class TMemoryStream;
}

// One PDF image XObject read into a bitmap: the image dictionary, its colour
// space, masks and filter chain, then the sample conversion. The colour
// manager lives above this library; the renderer hands its CMYK conversion
// in through SetCmykToRgb.
namespace orv::pdx {

enum class TPDFMaskKind : uint8_t { None = 0, Stencil = 1, MaskImage = 2, SoftMask = 3, ColorKey = 4 };
// What EncodedStream holds when a decoding path filled it.
enum class TPDFEncodedKind : uint8_t { None = 0, Jpeg = 1, Tiff = 3, Png = 4 };
// The filter whose data one of the image paths decodes.
enum class TPDFImageFilter : uint8_t { None, DCT, CCITTFax, JBIG2, JPX };

class TPDFPicasso;

// The samples as a bitmap: one bit a pixel (black and white) or 24 bits.
TBitmap BitmapOf(const TPDFSampleBitmap& samples);

// A /Decode text that begins so inverts the first component.
inline constexpr std::string_view kInvertedDecode = "[ 1 0";

class TPDFImageDecoder {
 public:
  using TLookupObject = std::function<TPDFObject*(TPDFObject*)>;
  // Called around reading a stream reached through its reference.
  using TStreamHook = std::function<void(TPDFStream*, TPDFIndRef*)>;
  // Makes the converter of a Lab, Separation or DeviceN space array;
  // nothing when it cannot.
  using TMakeSpaceConverter =
      std::function<std::unique_ptr<TPDFImageSpaceConverter>(TPDFImageSpace family, TPDFArray& array)>;

  TPDFImageDecoder();
  ~TPDFImageDecoder();
  TPDFImageDecoder(const TPDFImageDecoder&) = delete;
  TPDFImageDecoder& operator=(const TPDFImageDecoder&) = delete;

  void SetCmykToRgb(TPDFCmykToRgb convert) { sample_.CmykToRgb = std::move(convert); }
  void SetSpaceConverterMaker(TMakeSpaceConverter make) { makeSpaceConverter_ = std::move(make); }
  void LoadFromObject(TPDFStream* image);
  // An inline image's header is read as a dictionary of owner.
  void LoadFromInlineImage(const TPDFInlineImage& record, TPDFStructure& owner);
  TPDFObject* LookupObject(TPDFObject* object) const;

  // Draws the picture onto the unit square mapped by matrix (device space);
  // a stencil paints in fillColor (red in the low byte). Draws nothing when
  // not ready; nothing raised inside leaves it.
  void DrawToCanvas(TPDFPicasso& canvas, const TPdxMatrix& matrix, int32_t fillColor);
  // The encoded stream's size when there is one, else the data's length.
  int64_t GetImageDataSize() const;
  // The encoded stream's bytes, else the work bitmap as BMP bytes.
  std::string GetImageData() const;

  TLookupObject OnLookupObject;
  // Around the reads of a referenced lookup table and a referenced soft
  // mask; a soft mask's decoder gets them too.
  TStreamHook OnBeforeStreamRead;
  TStreamHook OnAfterStreamRead;
  bool IsMask = false;
  // Set before loading, for the image list's output: DCT data stays JPEG
  // bytes, a fax fallback TIFF bytes, and no PNG is made of unmasked images.
  bool EncodedOutput = false;
  // Set before loading, for the EPS output, which writes bitmaps: no PNG is
  // made of unmasked images or stencils, and DCT and fax data are decoded
  // as for drawing.
  bool BitmapOutput = false;
  // Set before loading by a caller that draws: the device pixels the
  // picture covers across and down. A picture or mask larger than these is
  // reduced by whole factors while it is converted, to less than twice
  // them; 0 keeps the size as stored. A reduced stencil keeps the share of
  // each cell it paints.
  int64_t TargetWidth = 0;
  int64_t TargetHeight = 0;
  // Pixels of the picture and its mask as loaded, after any reduction.
  int64_t HeldPixels = 0;
  TPDFEncodedKind EncodedKind = TPDFEncodedKind::None;
  std::unique_ptr<TMemoryStream> EncodedStream;

  bool Ready = false;
  int32_t Width = 0;
  int32_t Height = 0;
  TPDFMaskKind MaskKind = TPDFMaskKind::None;
  std::optional<TPDFSampleBitmap> Bitmap;
  std::optional<TPDFSampleBitmap> MaskBitmap;
  std::vector<double> ColorKey;
  std::string IccProfile;
  std::string DecodeText;
  // As stored, then after the filter chain; a picture inflated a band at a
  // time keeps its last stage's input.
  std::string Data;

  TPDFImageSpace ColorSpace() const { return sample_.Space; }


  // Post-conversions of a 24-bit bitmap; each does nothing without its
  // profile or space.
  void ApplyICCProfile(TPDFSampleBitmap& bitmap);
  void ApplyLab(TPDFSampleBitmap& bitmap);
  void ApplySeparation(TPDFSampleBitmap& bitmap);
  void ApplyDeviceN(TPDFSampleBitmap& bitmap);

 private:
  // colorSpace, when given, stands for the dictionary's /ColorSpace.
  void LoadFromDictionary(const TPDFDictionary& dictionary, std::string data, TPDFObject* colorSpace = nullptr);
  // Counts skipped damage in the report of the document being read.
  void RecordDamage(TPDFDamageKind kind) const;
  void InvertDecodedComponents(TPDFSampleBitmap& bitmap) const;
  TPDFImageSpace ResolveColorSpace(TPDFObject* object, int depth);
  TPDFImageSpace ResolveIndexed(TPDFArray& array, int depth);
  TPDFImageSpace ResolveIccBased(TPDFArray& array);
  // The device space an ICCBased stream stands for.
  TPDFImageSpace IccDeviceSpace(const TPDFDictionary& profile) const;
  void ReadMasks(const TPDFDictionary& dictionary);
  // hooked: the soft mask's way, with the read hooks copied and called.
  std::optional<TPDFSampleBitmap> DecodeNestedMask(TPDFObject* entry, bool hooked);
  // Runs read between the hooks when the stream came through a reference.
  template <typename Read>
  void ReadHooked(TPDFStream* stream, TPDFObject* entry, Read read) {
    auto* reference = PdxCast<TPDFIndRef>(entry);
    if (reference && OnBeforeStreamRead) OnBeforeStreamRead(stream, reference);
    read();
    if (reference && OnAfterStreamRead) OnAfterStreamRead(stream, reference);
  }
  void ApplyFilters(const TPDFDictionary& dictionary);
  // cap: the samples' size for the last stage; chainLimit: what the chain's budget leaves.
  void ApplyFilter(const std::string& name, TPDFDictionary* parms, size_t cap, size_t chainLimit);
  TPDFImageSpace MakeSpaceConverter(TPDFImageSpace family, TPDFArray& array);
  void ConvertSamples();
  std::optional<TPDFSampleBitmap> ConvertReduced(bool& oneBit) const;
  // A picture reduced band by band from samples deflated with no
  // predictor is inflated a band at a time: its samples are never held
  // whole. Colour keys compare all samples, so they keep the whole path.
  bool InflatesInBands() const;
  bool Reducible() const;
  // The whole factor a side is reduced by while it is read (1: kept).
  int64_t TargetFactor(int64_t size, int64_t target) const;
  void ReduceToTarget();
  void PostConvert(TPDFSampleBitmap& bitmap);
  // A decoded one-bit stencil, encoded for drawing and the image list.
  void FinishStencil();
  void EncodeAsPng();
  void MakeColorKeyMask(std::string_view samples);
  void DecodeImageFilter();

  // The paths of the image filters.
  void DecodeDCT();
  void SizeRefusedPicture();
  void MakeJpegColorKeyMask();
  void DecodeCCITT();
  void DecodeCCITTFallback(int32_t columns, bool byteAlign, bool blackIs1);
  void DecodeJBIG2();
  void DecodeJPX();
  // Fax and JBIG2 rows (1 for black) into the work bitmap, a band at a
  // time: fill writes the next rows into a zero-filled band of whole rows
  // of stride bytes and gives false once no more follow (the rest stays
  // white). A picture larger than its place is reduced band by band, never
  // held whole. polarity exchanges the two colours.
  using TFillBits = std::function<bool(std::span<uint8_t> band)>;
  void SetBlackBits(int64_t stride, int64_t width, int64_t height, bool polarity, const TFillBits& fill);

  // Drawing.
  void MakeEncodedStream();
  void ReleaseEncodedPixels();
  TRawBytes BitmapFile() const;

  TPDFSampleImage sample_;
  TMakeSpaceConverter makeSpaceConverter_;
  std::unique_ptr<TPDFImageSpaceConverter> spaceConverter_;
  TPDFImageSpace convertedSpace_ = TPDFImageSpace::None;
  // A Separation or DeviceN space (a palette's base included) the maker
  // could not convert: the picture draws nothing, as the peers leave it.
  bool unconvertible_ = false;
  TPDFImageFilter imageFilter_ = TPDFImageFilter::None;
  bool deflated_ = false;  // Data left deflated for ConvertReduced
  TPDFDictionary* imageParms_ = nullptr;  // the image filter's, owned by the document or the header
  TPDFDamageReport* damage_ = nullptr;    // the document's, borrowed; none for a free-standing object
};

}  // namespace orv::pdx
