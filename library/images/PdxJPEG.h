#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Bitmap.h"
#include "PdxImageSamples.h"

namespace orv {
class TStream;
}

namespace orv::pdx {

// A JPEG picture: the compressed bytes, decoded on demand into a 24-bit
// bitmap. Four-component (CMYK and YCCK) samples go through the colour
// manager's conversion, read as inverted (1 - v / 255, the default) or as
// ink amounts (v / 255, DecodeUninverted). Decoding and encoding raise
// EJPEGError for data or bitmaps the codec rejects.
class TPDFJPEGImage {
 public:
  // Images sit below the colour manager: its conversion is handed in.
  void SetColorManager(TPDFCmykToRgb convert) { cmykToRgb_ = std::move(convert); }

  // The rest of the stream (size minus position) as the JPEG bytes.
  void LoadFromStream(TStream& stream);
  void LoadFromBytes(std::string_view bytes);
  // The bitmap is compressed at Quality when the image is saved.
  void AssignBitmap(const TBitmap& bitmap);
  // Writes the compressed bytes, compressing the assigned bitmap first.
  // Nothing is written when there is neither.
  void SaveToStream(TStream& stream);
  // The decoded picture, made once.
  const TBitmap& GetBitmap();
  // Decodes again with CMYK samples taken as ink amounts; once only.
  void DecodeUninverted();
  // The decoded picture as BMP bytes.
  void SaveBitmapToStream(TStream& stream);

  bool Empty() const { return data_->empty() && !bitmap_; }
  int GetWidth() const;
  int GetHeight() const;
  // Shares the compressed bytes of another image.
  void Assign(const TPDFJPEGImage& source);
  const std::string& Data() const { return *data_; }

  uint8_t Quality = 90;

 private:
  void ReadHeader();
  void Compress();

  // Compressed bytes, shared between images assigned from one another.
  std::shared_ptr<const std::string> data_ = std::make_shared<const std::string>();
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<TBitmap> bitmap_;
  bool directCmyk_ = false;
  TPDFCmykToRgb cmykToRgb_ = PlainCmykToRgb;
};

}  // namespace orv::pdx
