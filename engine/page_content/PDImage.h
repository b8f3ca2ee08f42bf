#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "GraphicsTypes.h"
#include "PDXObject.h"
#include "Stream.h"

namespace orv {

class TBitmap;
class TGraphic;
class TMemoryStream;
class TovPDColorSpace;
class TovPDDictionary;
class TovPDImageColorMap;
class TovPDState;
class TovStream;

// What SaveToStream wrote: a BMP file, a binary PBM file or the JPEG file.
enum class TovPDImageFormat : int32_t { Bitmap = 0, PBM = 2, JPEG = 3 };

// An image XObject or an inline image (ISO 32000-1, 8.9). The stream object is
// borrowed: from the resources, or from the interpreter for an inline image.
// Values of the image dictionary are read on first request and kept.
class TovPDImage : public TovPDXObject {
 public:
  TovPDImage(TovPDDocument* document, TovPDBaseObject* object, TovPDElement* owner);
  // A mask or soft mask of picture (borrowed; it outlives its masks), with
  // that picture's document and owner.
  TovPDImage(const TovPDImage& picture, TovPDBaseObject* object);
  ~TovPDImage() override;

  // /Width (/W): 0 when absent or not an integer, -1 when the object is not a stream.
  int32_t GetWidth();
  // /Height (/H): -1 when absent, not an integer or not a stream.
  int32_t GetHeight();
  // /BitsPerComponent (/BPC): 1 when absent for an image mask; -1 otherwise
  // or when not an integer.
  int32_t GetBitsPerComponent();
  bool IsImageMask();
  // /ColorSpace (/CS), kept; a name the factory does not know is looked up in
  // the owner's resources each time. nullptr when there is none.
  TovPDColorSpace* GetColorSpace();
  // Bytes of the samples the dictionary claims, each row whole bytes; none
  // when a size, the depth or the colour space is missing or unusable.
  std::optional<uint64_t> GetSampleBytes();
  // nullptr when the bits per component are not usable.
  TovPDImageColorMap* GetColorMap();
  // The /Mask stream as an image, decoded with the picture at the picture's size.
  TovPDImage* GetMaskImage();
  TovPDImage* GetSoftMask();
  bool IsColorKeyMasked();
  bool IsMasked();
  // The pixels the image and its masks claim: what decoding it costs.
  uint64_t PixelsWithMasks();
  // The outermost filter's kind; EndOfData when the object is not a stream.
  TovStreamKind GetStreamKind();

  // The graphics state (borrowed) whose fill colour paints an image mask.
  void SetState(TovPDState* state) { state_ = state; }
  bool IsInline() const { return inline_; }
  void SetInline(bool value) { inline_ = value; }
  void SetWidth(int32_t value) { width_ = value; }
  void SetHeight(int32_t value) { height_ = value; }
  void SetBitsPerComponent(int32_t value) { bits_ = value; }

  // Writes the image into stream from its start as a JPEG file (DCT images
  // in RGB, passed through when allowJpeg), a PBM file (one-bit gray) or a
  // BMP file (8-bit indexed for one component, else 24-bit), with the
  // position left at 0. False, with nothing
  // written, for sizes or depths that cannot be drawn. Filter and bitmap
  // exceptions propagate.
  bool SaveToStream(TMemoryStream& stream, bool allowJpeg, TovPDImageFormat& format);
  // Writes the image into stream as a BMP file with its masks applied (an
  // alpha channel where a mask or soft mask gives one). False, with nothing
  // written, when skip is set or the image cannot be drawn.
  bool SaveAsBitmap(TMemoryStream& stream, bool skip = false);
  // The picture to show, as the extractor wants it, without a file form in
  // between: for a DCT image what SaveToStream writes with JPEG allowed (a
  // PBM is declined), else what SaveAsBitmap writes; nullptr when declined.
  std::unique_ptr<TGraphic> DecodePicture();

 private:
  TovPDDictionary* Dictionary() const;
  // key or its inline-image abbreviation, resolved.
  TovPDBaseObject* Entry(const char* key, const char* abbreviation) const;
  bool ReadInteger(const char* key, const char* abbreviation, int32_t& value) const;
  TovStream* Data() const;
  int32_t ComponentCount();
  // Positive sizes within the image limits, a depth of 1, 2, 4, 8 or 16 and
  // a colour map with tables.
  bool IsDrawable();
  // Gray samples with no palette or tint transform between them and the page.
  bool IsPlainGray();
  // Whether the data stream gives the samples row by row: JPX data is not
  // decoded (it reads as zeros) and JBIG2 data only as a whole page.
  bool ReadsSampleRows();
  void ReadMask();
  // Whether a mask this picture names may be decoded: not when it is this
  // picture or one this picture is a mask of, nor past the reference depth.
  bool MayDecodeMask(const TovPDBaseObject* mask) const;
  TovPDColorSpace* ResourceColorSpace(TovPDBaseObject* value) const;

  std::unique_ptr<TBitmap> RGBBitmap();
  std::unique_ptr<TBitmap> ImageMaskBitmap();
  std::unique_ptr<TBitmap> GrayBitmap();
  // A plain image mask of one-bit samples (not JBIG2, JPX or DCT data).
  bool IsOneBitStencil();
  std::unique_ptr<TBitmap> StencilPicture();
  // The packed one-bit rows with the colours of samples 0 and 1.
  std::unique_ptr<TBitmap> PackedBitmap(std::vector<TColor> colors);
  std::unique_ptr<TBitmap> ColorKeyBitmap();
  std::unique_ptr<TBitmap> MaskedBitmap();
  // This image as a mask sampled to width x height: index 1 where it paints;
  // nullptr when it cannot be read.
  std::unique_ptr<TBitmap> PaintedPixels(int32_t width, int32_t height);
  std::unique_ptr<TBitmap> SoftMaskedBitmap();
  std::unique_ptr<TBitmap> JPXBitmap();
  std::unique_ptr<TBitmap> JBIG2Bitmap();
  std::unique_ptr<TBitmap> PlainBitmap();
  // What SaveAsBitmap writes; nullptr when it declines.
  std::unique_ptr<TBitmap> MaskedPicture();
  bool MayCopyJpeg();
  void WritePBM(TMemoryStream& stream);
  // False, with nothing written, for a JPEG whose frame is not the image's size.
  bool CopyJpeg(TMemoryStream& stream);
  bool FrameIsOwnSize(std::span<const uint8_t> jpeg);

  const TovPDImage* masked_ = nullptr;  // the picture this one masks
  int32_t width_ = -1;
  int32_t height_ = -1;
  int32_t bits_ = -1;
  int32_t imageMaskRead_ = -1;
  bool imageMask_ = false;
  bool colorSpaceRead_ = false;
  std::unique_ptr<TovPDColorSpace> colorSpace_;
  std::unique_ptr<TovPDImageColorMap> colorMap_;
  TovPDState* state_ = nullptr;
  bool softMaskRead_ = false;
  std::unique_ptr<TovPDImage> softMask_;
  bool inline_ = false;
  bool maskRead_ = false;
  std::unique_ptr<TovPDImage> maskImage_;
  // The /Mask array: a minimum and a maximum sample for each component.
  std::vector<double> colorKey_;
};

}  // namespace orv
