#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Bitmap.h"
#include "JpegImage.h"
#include "PdxImageSamples.h"

namespace orv {
class TStream;
}

namespace orv::pdx {

enum class TJPEGScale : uint8_t { FullSize = 0, Half = 1, Quarter = 2, Eighth = 3 };
enum class TJPEGPixelFormat : uint8_t { Bits24 = 0, Bits8 = 1 };
enum class TJPEGPerformance : uint8_t { BestQuality = 0, BestSpeed = 1 };
enum class TJPEGProgressStage : uint8_t { Starting, Running, Ending };

// The options a new image starts with.
struct TJPEGDefaults {
  uint8_t Quality = 90;
  bool Grayscale = false;
  TJPEGPerformance Performance = TJPEGPerformance::BestQuality;
  TJPEGPixelFormat PixelFormat = TJPEGPixelFormat::Bits24;
  TJPEGScale Scale = TJPEGScale::FullSize;
  bool Smoothing = true;
};
// Unit-wide; the engine draws off screen at full colour, so the pixel
// format starts at 24 bits.
extern TJPEGDefaults JPEGDefaults;

// The compressed bytes and what their header says, shared by the images
// assigned from one another; the last holder frees them.
struct TJPEGData {
  std::string Bytes;
  int Width = 0;
  int Height = 0;
  bool Grayscale = false;
};

// A JPEG picture: the compressed bytes, decoded on demand into a bitmap.
// Four-component (CMYK and YCCK) samples go through the colour manager's
// conversion, read as inverted (1 - v / 255, the default) or as ink amounts
// (v / 255, DecodeUninverted). Decoding and encoding raise EDecodeError for
// data or bitmaps the codec rejects.
class TPDFJPEGImage {
 public:
  using TProgressEvent = std::function<void(TJPEGProgressStage stage, int percent)>;
  using TProgressClock = std::function<std::chrono::milliseconds()>;

  TPDFJPEGImage();

  // Images sit below the colour manager: its conversion is handed in.
  void SetColorManager(TPDFCmykToRgb convert) { cmykToRgb_ = std::move(convert); }

  // The rest of the stream (size minus position) as the JPEG bytes.
  void LoadFromStream(TStream& stream);
  void LoadFromBytes(std::string_view bytes);
  // A 32-bit little-endian count and that many bytes (0: no data).
  void ReadData(TStream& stream);
  void WriteData(TStream& stream) const;
  // The bitmap is compressed at Quality when the image is saved.
  void AssignBitmap(const TBitmap& bitmap);
  // Writes the compressed bytes, compressing the assigned bitmap first.
  // Nothing is written when there is neither.
  void SaveToStream(TStream& stream);
  // The decoded picture with the current options, made once.
  const TBitmap& GetBitmap();
  // Decodes again with CMYK samples taken as ink amounts; once only.
  void DecodeUninverted();
  // The decoded picture as BMP bytes.
  void SaveBitmapToStream(TStream& stream);
  // The decoded picture stretched over left <= x < right, top <= y < bottom
  // of the canvas; an empty image draws nothing.
  void Draw(TBitmap& canvas, int left, int top, int right, int bottom);

  bool GetEmpty() const { return data_->Bytes.empty() && (!bitmap_ || bitmap_->Empty()); }
  // The decoded size; before decoding the header's, scaled by the options.
  int GetWidth() const;
  int GetHeight() const;
  // The size comes from the data.
  void SetWidth(int) {}
  void SetHeight(int) {}
  // Shares the compressed data of another image and copies its bitmap.
  void Assign(const TPDFJPEGImage& source);
  // Same bytes when both hold data, else the same shared data.
  bool Equals(const TPDFJPEGImage& other) const;
  const std::string& Data() const { return data_->Bytes; }

  // Each change of a decoding option drops the decoded picture.
  TJPEGScale Scale() const { return scale_; }
  void SetScale(TJPEGScale scale);
  bool Smoothing() const { return smoothing_; }
  void SetSmoothing(bool smoothing);
  // Decodes as grey and encodes one grey component.
  bool Grayscale() const { return grayscale_; }
  void SetGrayscale(bool grayscale);
  // 8 bits: quantised to 236 colours, the codec's colour map as palette.
  // Grey output is quantised so in either format.
  TJPEGPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TJPEGPixelFormat format);
  TJPEGPerformance Performance() const { return performance_; }
  void SetPerformance(TJPEGPerformance performance);
  // Colours for 8-bit colour output: the codec maps onto them and the bitmap
  // takes a copy as its palette. A decode at full colour drops them; empty:
  // the codec chooses its own.
  void SetPalette(std::vector<TColor> palette);

  uint8_t Quality = 90;
  // Raised when a decode or an encode starts and ends (at 0 % when it
  // failed), and while a decode runs (Running) with its percentage, when
  // that changed, at most once per half second of ProgressClock.
  TProgressEvent OnProgress;
  TProgressClock ProgressClock = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  };

 private:
  void ReadHeader();
  void Compress();
  void OptionChanged();
  template <typename T>
  void SetOption(T& option, T value) {
    if (option == value) return;
    option = value;
    OptionChanged();
  }
  void Progress(TJPEGProgressStage stage, int percent) const;
  // Starting, the work, then Ending at 100 %, or at 0 % when it raised.
  void Reported(const std::function<void()>& work);
  void CalcScaledSize() const;
  TJpegDecodeOptions DecodeOptions() const;
  TJpegProgressEvent RunningProgress() const;
  std::unique_ptr<TBitmap> ToBitmap(const TJpegSamples& samples) const;

  std::shared_ptr<TJPEGData> data_ = std::make_shared<TJPEGData>();
  std::unique_ptr<TBitmap> bitmap_;
  mutable int scaledWidth_ = 0;
  mutable int scaledHeight_ = 0;
  mutable bool needsRecalc_ = true;
  bool smoothing_ = true;
  bool grayscale_ = false;
  TJPEGPixelFormat pixelFormat_ = TJPEGPixelFormat::Bits24;
  TJPEGPerformance performance_ = TJPEGPerformance::BestQuality;
  TJPEGScale scale_ = TJPEGScale::FullSize;
  bool directCmyk_ = false;
  std::vector<TColor> temporaryPalette_;
  TPDFCmykToRgb cmykToRgb_ = PlainCmykToRgb;
};

}  // namespace orv::pdx
