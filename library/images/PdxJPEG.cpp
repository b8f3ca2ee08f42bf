/*
 * Holds a JPEG picture as compressed bytes shared between assigned images, plus a bitmap decoded
 * from them on demand. Loading replaces the shared data and drops the bitmap. GetBitmap decodes
 * once with the current options, and each option setter drops that bitmap through OptionChanged so
 * the next GetBitmap decodes again. Saving compresses an assigned bitmap only when no compressed
 * bytes exist. Decoding and encoding run inside Reported, which raises Starting and Ending around
 * them, and the size getters fall back to the header or to a cached scaled size.
 */
#include "PdxJPEG.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Limits.h"
#include "Streams.h"

namespace orv::pdx {

// The constructor copies these, so a change affects only images constructed afterwards.
TJPEGDefaults JPEGDefaults;

namespace {

// libjpeg's colour map leaves room for the twenty system colours.
constexpr int kQuantisedColors = 236;
constexpr std::chrono::milliseconds kProgressInterval{500};

// (pass counter / pass limit + completed passes) × 100 / total passes.
int PassPercent(const TJpegProgress& progress) {
  // Guards the division by TotalPasses. Example: counter 50 of limit 200 with 1 of 3 passes done
  // gives (0.25 + 1) × 100 / 3 = 41.
  if (progress.TotalPasses <= 0) return 0;
  const double pass = progress.PassLimit > 0 ? static_cast<double>(progress.PassCounter) / progress.PassLimit : 0;
  return std::clamp(static_cast<int>((pass + progress.CompletedPasses) * 100 / progress.TotalPasses), 0, 100);
}

// A view without a copy; it is valid only while the string lives unchanged.
std::span<const uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Clamped first, so out-of-range conversion results still fit a byte; 0.5 gives 127.5, rounded to
// 128.
uint8_t UnitToByte(double unit) { return static_cast<uint8_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255)); }

void WriteBytes(TStream& stream, std::span<const uint8_t> bytes) {
  stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

}  // namespace

TPDFJPEGImage::TPDFJPEGImage()
    : Quality(JPEGDefaults.Quality),
      smoothing_(JPEGDefaults.Smoothing),
      grayscale_(JPEGDefaults.Grayscale),
      pixelFormat_(JPEGDefaults.PixelFormat),
      performance_(JPEGDefaults.Performance),
      scale_(JPEGDefaults.Scale) {}

void TPDFJPEGImage::LoadFromStream(TStream& stream) {
  const int64_t rest = stream.GetSize() - stream.GetPosition();
  if (rest < 0 || static_cast<uint64_t>(rest) > limits::kDecodeCap) throw EDecodeError("JPEG data too large");
  std::string bytes(static_cast<size_t>(rest), '\0');
  // Read may return fewer bytes or a negative count, so the buffer is shrunk to what actually
  // arrived, never below zero.
  bytes.resize(static_cast<size_t>(std::max(0, stream.Read(bytes.data(), static_cast<int32_t>(rest)))));
  LoadFromBytes(bytes);
}

void TPDFJPEGImage::LoadFromBytes(std::string_view bytes) {
  bitmap_.reset();
  // A fresh shared block, so images that share the old one keep their bytes; empty input skips the
  // header and leaves the size at 0 × 0.
  data_ = std::make_shared<TJPEGData>();
  data_->Bytes = bytes;
  needsRecalc_ = true;
  if (!data_->Bytes.empty()) ReadHeader();
}

void TPDFJPEGImage::ReadData(TStream& stream) {
  std::array<uint8_t, 4> count{};
  if (stream.Read(count.data(), 4) != 4) throw EDecodeError("JPEG data count missing");
  // Little-endian: bytes 10 00 00 00 give 16. The top byte is widened first so shifting into bit
  // 31 stays unsigned.
  const uint32_t size = count[0] | count[1] << 8 | count[2] << 16 | static_cast<uint32_t>(count[3]) << 24;
  if (size > stream.GetSize() - stream.GetPosition() || size > limits::kDecodeCap)
    throw EDecodeError("JPEG data count past the stream");
  std::string bytes(size, '\0');
  stream.Read(bytes.data(), static_cast<int32_t>(size));
  LoadFromBytes(bytes);
}

void TPDFJPEGImage::WriteData(TStream& stream) const {
  // Writes the same count-then-bytes layout that ReadData reads.
  const auto size = static_cast<uint32_t>(data_->Bytes.size());
  const std::array<uint8_t, 4> count = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                        static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
  WriteBytes(stream, count);
  WriteBytes(stream, BytesOf(data_->Bytes));
}

void TPDFJPEGImage::ReadHeader() {
  const TJpegHeader header = ReadJpegHeader(BytesOf(data_->Bytes));
  data_->Width = header.Width;
  data_->Height = header.Height;
  data_->Grayscale = header.Components == 1;
}

void TPDFJPEGImage::AssignBitmap(const TBitmap& bitmap) {
  // Empty data makes the bitmap the only content, so SaveToStream compresses it.
  data_ = std::make_shared<TJPEGData>();
  bitmap_ = std::make_unique<TBitmap>(bitmap);
  bitmap_->SetPixelFormat(TPixelFormat::pf24bit);
  needsRecalc_ = true;
}

void TPDFJPEGImage::Assign(const TPDFJPEGImage& source) {
  data_ = source.data_;
  // The bitmap is deep-copied, while the compressed data is shared.
  bitmap_ = source.bitmap_ ? std::make_unique<TBitmap>(*source.bitmap_) : nullptr;
  needsRecalc_ = true;
}

bool TPDFJPEGImage::Equals(const TPDFJPEGImage& other) const {
  // Two images without bytes are equal only when they share one data block.
  if (!data_->Bytes.empty() && !other.data_->Bytes.empty()) return data_->Bytes == other.data_->Bytes;
  return data_ == other.data_;
}

void TPDFJPEGImage::Compress() {
  // With nothing to encode, it returns without any progress events.
  if (!bitmap_ || bitmap_->Width() == 0 || bitmap_->Height() == 0) return;
  Reported([this] {
    const std::vector<uint8_t> bytes = EncodeJpeg(*bitmap_, Quality, grayscale_);
    auto data = std::make_shared<TJPEGData>();
    data->Bytes.assign(bytes.begin(), bytes.end());
    data->Width = bitmap_->Width();
    data->Height = bitmap_->Height();
    data->Grayscale = grayscale_;
    // The new data replaces the old only after encoding succeeded, so a throwing encoder leaves
    // data_ as it was.
    data_ = std::move(data);
  });
}

void TPDFJPEGImage::SaveToStream(TStream& stream) {
  // With neither bytes nor a bitmap, Compress leaves the bytes empty and nothing is written.
  if (data_->Bytes.empty()) Compress();
  WriteBytes(stream, BytesOf(data_->Bytes));
}

// The 8-bit format is quantised, and so is grey output (a grey file, or
// the grayscale option on a colour one) in every format.
TJpegDecodeOptions TPDFJPEGImage::DecodeOptions() const {
  TJpegDecodeOptions options;
  // The scale enum maps to denominators 1, 2, 4 and 8; Eighth (3) gives 1 << 3 = 8.
  options.ScaleDenominator = 1 << static_cast<int>(scale_);
  options.BlockSmoothing = smoothing_;
  options.Grayscale = grayscale_;
  options.Colors = pixelFormat_ == TJPEGPixelFormat::Bits8 ? kQuantisedColors : 0;
  options.GreyColors = kQuantisedColors;
  options.Fast = performance_ == TJPEGPerformance::BestSpeed;
  return options;
}

std::unique_ptr<TBitmap> TPDFJPEGImage::ToBitmap(const TJpegSamples& samples) const {
  // A colour map means the codec quantised, so each sample byte is already a palette index.
  if (!samples.ColorMap.empty()) {
    auto bitmap = std::make_unique<TBitmap>(samples.Width, samples.Height, TPixelFormat::pf8bit, TBitmapFill::Unset);
    bitmap->SetPalette(samples.ColorMap);
    for (int y = 0; y < samples.Height; ++y)
      std::copy_n(samples.Bytes.data() + size_t(samples.Width) * size_t(y), samples.Width, bitmap->ScanLine(y).data());
    return bitmap;
  }
  auto bitmap = std::make_unique<TBitmap>(samples.Width, samples.Height, TPixelFormat::pf24bit, TBitmapFill::Unset);
  const size_t rowBytes = size_t(samples.Width) * size_t(samples.Components);
  for (int y = 0; y < samples.Height; ++y) {
    const uint8_t* in = samples.Bytes.data() + rowBytes * size_t(y);
    uint8_t* out = bitmap->ScanLine(y).data();
    for (int x = 0; x < samples.Width; ++x, out += 3) {
      const uint8_t* p = in + size_t(x) * size_t(samples.Components);
      if (samples.Components == 4) {
        double cmyk[4], rgb[3];
        // By default bytes are read as inverted: 255 becomes 0 ink, 0 becomes full ink.
        for (int c = 0; c < 4; ++c) cmyk[c] = directCmyk_ ? p[c] / 255.0 : 1.0 - p[c] / 255.0;
        cmykToRgb_(cmyk, rgb);
        // The 24-bit scan line is stored blue, green, red, so channels are written in reverse.
        out[0] = UnitToByte(rgb[2]), out[1] = UnitToByte(rgb[1]), out[2] = UnitToByte(rgb[0]);
      } else if (samples.Components == 3) {
        out[0] = p[2], out[1] = p[1], out[2] = p[0];
      } else {
        // Grey (and any other component count) repeats the first sample into all three channels.
        out[0] = out[1] = out[2] = p[0];
      }
    }
  }
  return bitmap;
}

const TBitmap& TPDFJPEGImage::GetBitmap() {
  if (bitmap_) return *bitmap_;
  Reported([this] {
    TJpegDecodeOptions options = DecodeOptions();
    // The palette, if any, becomes the codec's colour map.
    options.ColorMap = temporaryPalette_;
    options.OnProgress = RunningProgress();
    const TJpegSamples samples = DecodeJpegSamples(BytesOf(data_->Bytes), options);
    // A decode without quantisation discards the palette, so later 8-bit decodes let the codec
    // choose.
    if (samples.ColorMap.empty()) temporaryPalette_.clear();
    bitmap_ = ToBitmap(samples);
  });
  return *bitmap_;
}

// A handler learns that the work ended even when the codec refused it: the
// end is then raised at 0 %, before the error goes on.
void TPDFJPEGImage::Reported(const std::function<void()>& work) {
  Progress(TJPEGProgressStage::Starting, 0);
  try {
    work();
  } catch (...) {
    Progress(TJPEGProgressStage::Ending, 0);
    throw;
  }
  Progress(TJPEGProgressStage::Ending, 100);
}

// The codec calls its monitor for every row; the clock thins that out.
TJpegProgressEvent TPDFJPEGImage::RunningProgress() const {
  // With no handler, the codec gets an empty callback and no clock is read.
  if (!OnProgress) return {};
  // last starts at creation, so the first Running event waits a full interval; percent starts at
  // 0, so a decode still at 0 % reports nothing.
  return [this, last = ProgressClock(), percent = 0](const TJpegProgress& progress) mutable {
    const std::chrono::milliseconds now = ProgressClock();
    if (now - last < kProgressInterval) return;
    last = now;
    const int next = PassPercent(progress);
    if (next == percent) return;
    percent = next;
    Progress(TJPEGProgressStage::Running, percent);
  };
}

void TPDFJPEGImage::Draw(TBitmap& canvas, int left, int top, int right, int bottom) {
  // Checking first avoids decoding empty bytes.
  if (GetEmpty()) return;
  canvas.StretchDraw(left, top, right, bottom, GetBitmap());
}

void TPDFJPEGImage::DecodeUninverted() {
  if (directCmyk_) return;
  directCmyk_ = true;
  // A bitmap assigned without compressed data is kept, and GetBitmap then returns it unconverted.
  if (!data_->Bytes.empty()) bitmap_.reset();
  GetBitmap();
}

void TPDFJPEGImage::SaveBitmapToStream(TStream& stream) { WriteBytes(stream, GetBitmap().SaveToBytes()); }

void TPDFJPEGImage::Progress(TJPEGProgressStage stage, int percent) const {
  if (OnProgress) OnProgress(stage, percent);
}

// A decoded picture made with other options is dropped; one assigned
// without compressed data is all there is and stays.
void TPDFJPEGImage::OptionChanged() {
  if (!data_->Bytes.empty()) bitmap_.reset();
  needsRecalc_ = true;
}

void TPDFJPEGImage::SetScale(TJPEGScale scale) { SetOption(scale_, scale); }
void TPDFJPEGImage::SetSmoothing(bool smoothing) { SetOption(smoothing_, smoothing); }
void TPDFJPEGImage::SetGrayscale(bool grayscale) { SetOption(grayscale_, grayscale); }
void TPDFJPEGImage::SetPixelFormat(TJPEGPixelFormat format) { SetOption(pixelFormat_, format); }
void TPDFJPEGImage::SetPerformance(TJPEGPerformance performance) { SetOption(performance_, performance); }
// Replacing the palette also drops the decoded bitmap when it differs from the stored one.
void TPDFJPEGImage::SetPalette(std::vector<TColor> palette) { SetOption(temporaryPalette_, std::move(palette)); }

void TPDFJPEGImage::CalcScaledSize() const {
  if (!needsRecalc_) return;
  // The cache is refilled only after an option or the data changed; mutable lets the const getters
  // fill it.
  JpegOutputSize(BytesOf(data_->Bytes), DecodeOptions(), scaledWidth_, scaledHeight_);
  needsRecalc_ = false;
}

int TPDFJPEGImage::GetWidth() const {
  if (bitmap_) return bitmap_->Width();
  // Full size or no bytes uses the header size, which is 0 when only a bitmap was assigned and
  // none is held.
  if (scale_ == TJPEGScale::FullSize || data_->Bytes.empty()) return data_->Width;
  CalcScaledSize();
  return scaledWidth_;
}

int TPDFJPEGImage::GetHeight() const {
  if (bitmap_) return bitmap_->Height();
  if (scale_ == TJPEGScale::FullSize || data_->Bytes.empty()) return data_->Height;
  CalcScaledSize();
  return scaledHeight_;
}

}  // namespace orv::pdx
