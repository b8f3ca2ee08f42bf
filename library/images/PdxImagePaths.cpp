// The image decoder's paths for DCT, CCITT fax, JBIG2 and JPEG 2000 data.
#include <algorithm>
#include <exception>
#include <span>
#include <vector>

#include "GpTiffCodec.h"
#include "JpegImage.h"
#include "Limits.h"
#include "PdxCCITT.h"
#include "PdxFilterParms.h"
#include "PdxImageDecoder.h"
#include "PdxImageMasks.h"
#include "PdxJBIG2.h"
#include "PdxJPEG.h"
#include "PdxJpeg2000Bitmap.h"
#include "PdxTIFF.h"
#include "Streams.h"

namespace orv::pdx {

namespace {

constexpr int kBgr = 3;

// The codec scales by 1/2, 1/4 or 1/8 as it decodes, far cheaper than
// decoding whole: the largest scale within the reduction's factor, which
// reduces what is left.
TJPEGScale ScaleWithin(int64_t factor) {
  if (factor >= 8) return TJPEGScale::Eighth;
  if (factor >= 4) return TJPEGScale::Quarter;
  return factor >= 2 ? TJPEGScale::Half : TJPEGScale::FullSize;
}
constexpr uint8_t kWhite = 255;
constexpr std::string_view kUninvertedCmykDecode = "[ 0 1 0 1 0 1 0 1 ]";

struct TBgr {
  uint8_t B = 0, G = 0, R = 0;
  bool operator==(const TBgr&) const = default;
};

bool BlackBit(const std::vector<uint8_t>& bits, int64_t stride, int64_t x, int64_t y) {
  return (bits[static_cast<size_t>(y * stride + x / 8)] >> (7 - x % 8)) & 1;
}

TPDFSampleBitmap OneBitBitmap(int64_t width, int64_t height) {
  const int64_t stride = (width + 7) / 8;
  return {width, height, TPDFPixelLayout::OneBit, stride, std::vector<uint8_t>(static_cast<size_t>(stride * height), 0)};
}

TPDFSampleBitmap BgrBitmapOf(int64_t width, int64_t height) {
  return {width, height, TPDFPixelLayout::Bgr, width * kBgr,
          std::vector<uint8_t>(static_cast<size_t>(width * height * kBgr), 0)};
}

bool IsGrey(TColor color) {
  return (color & 0xFF) == (color >> 8 & 0xFF) && (color & 0xFF) == (color >> 16 & 0xFF);
}

// The decoded picture as rows appended rather than written into a cleared
// buffer: a quantised one through its palette, as grey bytes when the
// palette is all greys (the codec's grey output), else as blue-green-red.
TPDFSampleBitmap DecodedBitmap(const TBitmap& decoded) {
  const bool indexed = decoded.PixelFormat() == TPixelFormat::pf8bit;
  const std::vector<TColor>& palette = decoded.Palette();
  const bool grey = indexed && std::all_of(palette.begin(), palette.end(), IsGrey);
  const int channels = grey ? 1 : kBgr;
  TPDFSampleBitmap bitmap{decoded.Width(), decoded.Height(), grey ? TPDFPixelLayout::Grey : TPDFPixelLayout::Bgr,
                          int64_t{decoded.Width()} * channels, {}};
  bitmap.Pixels.reserve(static_cast<size_t>(bitmap.Stride * bitmap.Height));
  std::vector<uint8_t> mapped(indexed ? static_cast<size_t>(bitmap.Stride) : 0);
  for (int y = 0; y < decoded.Height(); ++y) {
    const uint8_t* row = decoded.ScanLine(y).data();
    for (size_t x = 0; indexed && x < static_cast<size_t>(decoded.Width()); ++x) {
      const auto color = static_cast<uint32_t>(row[x] < palette.size() ? palette[row[x]] : clBlack);
      if (grey) mapped[x] = static_cast<uint8_t>(color);
      else PutPackedColor(mapped.data() + x * kBgr, color);
    }
    if (indexed) row = mapped.data();
    bitmap.Pixels.insert(bitmap.Pixels.end(), row, row + bitmap.Stride);
  }
  return bitmap;
}

// The rows as a one-bit bitmap, inverted when invert is set; rows as wide
// as the bitmap's become its pixels where they lie.
TPDFSampleBitmap CopiedBits(std::vector<uint8_t> bits, int64_t stride, int64_t width, int64_t height, bool invert) {
  const uint8_t flip = invert ? 0xFF : 0;
  const int64_t bitmapStride = (width + 7) / 8;
  if (stride == bitmapStride) {
    if (invert)
      for (uint8_t& byte : bits) byte ^= flip;
    return {width, height, TPDFPixelLayout::OneBit, stride, std::move(bits)};
  }
  TPDFSampleBitmap bitmap = OneBitBitmap(width, height);
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* from = bits.data() + y * stride;
    uint8_t* to = bitmap.Pixels.data() + y * bitmap.Stride;
    for (int64_t i = 0; i < bitmap.Stride; ++i) to[i] = static_cast<uint8_t>(from[i] ^ flip);
  }
  return bitmap;
}

// The rows as 24 bits, set bits in colour one, clear ones in zero.
TPDFSampleBitmap ColouredBits(const std::vector<uint8_t>& bits, int64_t stride, int64_t width, int64_t height,
                              const TBgr& zero, const TBgr& one) {
  TPDFSampleBitmap bitmap = BgrBitmapOf(width, height);
  for (int64_t y = 0; y < height; ++y) {
    uint8_t* p = bitmap.Pixels.data() + y * bitmap.Stride;
    for (int64_t x = 0; x < width; ++x, p += kBgr) {
      const TBgr& c = BlackBit(bits, stride, x, y) ? one : zero;
      p[0] = c.B, p[1] = c.G, p[2] = c.R;
    }
  }
  return bitmap;
}

// How set bits (1 for black) become pixels: one-bit rows, inverted or not,
// or 24-bit rows of two colours.
struct TBitPainting {
  bool Coloured = false;
  bool Invert = false;
  TBgr Zero, One;

  TPDFSampleBitmap Rows(std::vector<uint8_t> bits, int64_t stride, int64_t width, int64_t height) const {
    if (Coloured) return ColouredBits(bits, stride, width, height, Zero, One);
    return CopiedBits(std::move(bits), stride, width, height, Invert);
  }
};

}  // namespace

void TPDFImageDecoder::DecodeImageFilter() {
  switch (imageFilter_) {
    case TPDFImageFilter::DCT: DecodeDCT(); break;
    case TPDFImageFilter::CCITTFax: DecodeCCITT(); break;
    case TPDFImageFilter::JBIG2: DecodeJBIG2(); break;
    case TPDFImageFilter::JPX: DecodeJPX(); break;
    case TPDFImageFilter::None: break;
  }
}

void TPDFImageDecoder::DecodeDCT() {
  // Some producers put a line feed before the start marker.
  if (Data.size() >= 3 && Data.compare(0, 3, "\x0A\xFF\xD8") == 0) Data.erase(0, 1);
  if (EncodedOutput) {
    Ready = true;
    EncodedKind = TPDFEncodedKind::Jpeg;
    EncodedStream = std::make_unique<TMemoryStream>(Data);
    Data.clear();
    return;
  }
  try {
    TPDFJPEGImage jpeg;
    jpeg.SetColorManager(CmykConversion(sample_));
    jpeg.LoadFromBytes(Data);
    // In PDF a four-component JPEG holds ink amounts unless /Decode says it
    // is inverted, whatever its Adobe marker says.
    // Colour keys match exact samples: a keyed picture decodes whole. The
    // scale is set first: changing it drops a picture decoded before.
    if (MaskKind != TPDFMaskKind::ColorKey)
      jpeg.SetScale(ScaleWithin(std::min(TargetFactor(Width, TargetWidth), TargetFactor(Height, TargetHeight))));
    const bool inkAmounts = DecodeText.empty() || DecodeText == kUninvertedCmykDecode;
    if (sample_.Space == TPDFImageSpace::DeviceCMYK && inkAmounts) jpeg.DecodeUninverted();
    TPDFSampleBitmap bitmap = DecodedBitmap(jpeg.GetBitmap());
    InvertDecodedComponents(bitmap);
    Bitmap = std::move(bitmap);
    // The codec gives grey or RGB: Lab, tinted and ICC spaces convert now.
    PostConvert(*Bitmap);
    ApplyDeviceN(*Bitmap);
    if (MaskKind == TPDFMaskKind::ColorKey) MakeJpegColorKeyMask();
    Ready = true;
  } catch (const std::exception&) {
    RecordDamage(TPDFDamageKind::JpegPicture);
    SizeRefusedPicture();
  }
}

// Data the codec rejects still covers its place, as other readers cover it
// (pdftoppm in white, mutool in black): a white bitmap of the picture's
// size, reduced to its place. A stencil paints nothing.
void TPDFImageDecoder::SizeRefusedPicture() {
  Ready = false;
  Bitmap.reset();
  if (MaskKind == TPDFMaskKind::Stencil || Width <= 0 || Height <= 0 || !limits::ImageSizeFits(Width, Height))
    return;
  const int64_t fx = TargetFactor(Width, TargetWidth), fy = TargetFactor(Height, TargetHeight);
  TPDFSampleBitmap bitmap = BgrBitmapOf((Width + fx - 1) / fx, (Height + fy - 1) / fy);
  std::fill(bitmap.Pixels.begin(), bitmap.Pixels.end(), kWhite);
  Bitmap = std::move(bitmap);
  Ready = true;
}

// The codec's grey or RGB values are the samples: /Decode inverts them as
// it would stored ones, before any colour conversion.
void TPDFImageDecoder::InvertDecodedComponents(TPDFSampleBitmap& bitmap) const {
  constexpr uint32_t kAllThree = 7;
  const uint32_t inverted = InvertedComponents(DecodeText);
  if (sample_.Space == TPDFImageSpace::DeviceGray) InvertBgrComponents(bitmap, inverted & 1 ? kAllThree : 0);
  if (sample_.Space == TPDFImageSpace::DeviceRGB) InvertBgrComponents(bitmap, inverted);
}

// A colour key compares the samples as the codec delivers them, before any
// colour conversion; a key whose space does not fit them is ignored.
void TPDFImageDecoder::MakeJpegColorKeyMask() {
  const TJpegSamples jpeg = DecodeJpegSamples({reinterpret_cast<const uint8_t*>(Data.data()), Data.size()});
  if (jpeg.Components != SpaceComponents(sample_.Space, sample_.Components)) return;
  sample_.Width = jpeg.Width;
  sample_.Height = jpeg.Height;
  sample_.BitsPerComponent = 8;
  MakeColorKeyMask({reinterpret_cast<const char*>(jpeg.Bytes.data()), jpeg.Bytes.size()});
}

void TPDFImageDecoder::SetBlackBits(int64_t stride, int64_t width, int64_t height, bool polarity,
                                    const TFillBits& fill) {
  TBgr zero{kWhite, kWhite, kWhite}, one{};
  if (sample_.Space == TPDFImageSpace::Indexed && sample_.BaseSpace == TPDFImageSpace::DeviceRGB &&
      sample_.Hival > 0 && sample_.Lookup.size() >= 6) {
    const auto& l = sample_.Lookup;
    zero = {uint8_t(l[5]), uint8_t(l[4]), uint8_t(l[3])};
    one = {uint8_t(l[2]), uint8_t(l[1]), uint8_t(l[0])};
  }
  if (polarity) std::swap(zero, one);
  const bool stencil = MaskKind == TPDFMaskKind::Stencil && !IsMask;
  const bool greyBits = zero == TBgr{kWhite, kWhite, kWhite} && one == TBgr{};
  // A stencil's set bits are the painted ones; a grey bitmap's are white.
  const bool oneBit = stencil || greyBits || (zero == TBgr{} && one == TBgr{kWhite, kWhite, kWhite});
  const TBitPainting painting{!oneBit, stencil ? polarity : greyBits, zero, one};
  const int64_t fx = TargetFactor(width, TargetWidth), fy = TargetFactor(height, TargetHeight);
  const int64_t bandRows = fx == 1 && fy == 1 ? height : fy;
  TReducedBands out(fx, fy);
  bool more = true;
  for (int64_t y = 0; y < height; y += bandRows) {
    const int64_t rows = std::min(bandRows, height - y);
    std::vector<uint8_t> band(static_cast<size_t>(rows * stride), 0);
    if (more) more = fill(band);
    out.Add(painting.Rows(std::move(band), stride, width, rows), (height + bandRows - 1) / bandRows);
  }
  Bitmap = out.Take();
  Ready = Bitmap.has_value();
}

void TPDFImageDecoder::DecodeCCITT() {
  const TPDFFaxParms parms = FaxParms(imageParms_);
  const int32_t columns = parms.Columns;
  if (columns <= 0 || columns > limits::kMaxImageSide || Height <= 0 ||
      int64_t{columns} * Height > static_cast<int64_t>(limits::kMaxImagePixels))
    return;
  const TFaxCoding coding = FaxCoding(parms.K);
  TPdxCCITTDecoder decoder(columns, Height, TFillOrder::MostSignificantFirst, parms.ByteAlign);
  decoder.Begin(Data, coding);
  // Rows are Columns wide, whatever /Width says.
  const int64_t stride = (int64_t{columns} + 7) / 8;
  const auto fill = [&](std::span<uint8_t> band) {
    try {
      return static_cast<size_t>(decoder.DecodeRows(band) * stride) == band.size();
    } catch (const EInvalidOperation&) {
      if (coding == TFaxCoding::Group4) throw;
      // Damaged two-dimensional data keeps the rows decoded before it; a
      // one-dimensional error ends the picture quietly.
      if (coding == TFaxCoding::Group3TwoD) RecordDamage(TPDFDamageKind::FaxPicture);
      return false;
    }
  };
  try {
    SetBlackBits(stride, std::min<int64_t>(columns, Width > 0 ? Width : columns), Height,
                 parms.BlackIs1 != DecodeText.starts_with(kInvertedDecode), fill);
  } catch (const EInvalidOperation&) {
    Bitmap.reset();
    Ready = false;
    return DecodeCCITTFallback(columns, parms.ByteAlign, parms.BlackIs1);
  }
  Data.clear();
}

// A Group 4 stream our decoder refused goes to the TIFF reader as it is,
// read a band at a time as our own rows are: a short stream may claim a
// huge picture. Rows the reader gives up on stay white.
void TPDFImageDecoder::DecodeCCITTFallback(int32_t columns, bool byteAlign, bool blackIs1) {
  TPDFTIFFMaker maker;
  maker.Compression = TTIFFCompression::Group4;
  maker.ByteAligned = byteAlign;
  maker.Rows = static_cast<uint32_t>(Height);
  maker.Width = static_cast<uint32_t>(columns);
  maker.XResolution = maker.YResolution = 0;
  maker.Strip = std::move(Data);
  Data.clear();
  const bool polarity = blackIs1 != DecodeText.starts_with(kInvertedDecode);
  if (EncodedOutput) {
    maker.Photometric = polarity != (MaskKind == TPDFMaskKind::Stencil);
    EncodedStream = std::make_unique<TMemoryStream>();
    maker.SaveToStream(*EncodedStream);
    EncodedKind = TPDFEncodedKind::Tiff;
    Ready = true;
    return;
  }
  TMemoryStream tiff;
  maker.SaveToStream(tiff);
  TGpTiffBitRows rows({tiff.Memory(), static_cast<size_t>(tiff.GetSize())});
  if (rows.Width() <= 0 || rows.Height() <= 0) return;
  SetBlackBits((rows.Width() + 7) / 8, rows.Width(), rows.Height(), polarity,
               [&rows](std::span<uint8_t> band) { return rows.ReadRows(band); });
}

void TPDFImageDecoder::DecodeJBIG2() {
  std::string globals;
  auto* globalsStream =
      imageParms_ ? PdxCast<TPDFStream>(LookupObject(imageParms_->GetValue("JBIG2Globals"))) : nullptr;
  if (globalsStream) globals = globalsStream->DecodeStreamData();
  TPdxJBIG2Decoder decoder(limits::Jbig2PixelBudget(Data.size() + globals.size()));
  try {
    if (!(globals.empty() ? decoder.Decode(Data) : decoder.DecodeWithGlobals(Data, globals))) return;
  } catch (const std::exception&) {
    // Damaged data keeps the page decoded before it.
    RecordDamage(TPDFDamageKind::Jbig2Picture);
  }
  if (decoder.Width <= 0 || decoder.Height <= 0) return;
  const int64_t stride = (int64_t{decoder.Width} + 7) / 8;
  int32_t y = 0;
  std::string row;
  const auto fill = [&](std::span<uint8_t> band) {
    for (size_t at = 0; at < band.size(); at += static_cast<size_t>(stride), ++y) {
      decoder.GetScanline(y, row);
      for (int64_t x = 0; x < decoder.Width && x < static_cast<int64_t>(row.size()); ++x)
        if (row[static_cast<size_t>(x)]) band[at + static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return true;
  };
  SetBlackBits(stride, decoder.Width, decoder.Height, DecodeText.starts_with(kInvertedDecode), fill);
  Data.clear();
}

void TPDFImageDecoder::DecodeJPX() {
  TJpeg2000Bitmap jpx;
  // Palette indices of fewer than eight bits are indices still, and the
  // file's own palette gives way to the picture's.
  jpx.RawSamples = sample_.Space == TPDFImageSpace::Indexed;
  try {
    TMemoryStream stream(Data);
    jpx.LoadFromStream(stream);
  } catch (const std::exception&) {
    // An image the codec refuses is not drawn.
    RecordDamage(TPDFDamageKind::Jpeg2000Picture);
    return;
  }
  // The pixels back in component order (their bytes run from the last), as
  // 8-bit samples of the image's space.
  const int components = jpx.BytesPerPixel;
  std::string samples(jpx.Pixels.size(), '\0');
  for (size_t at = 0; at < jpx.Pixels.size(); at += static_cast<size_t>(components))
    for (int c = 0; c < components; ++c)
      samples[at + static_cast<size_t>(c)] = static_cast<char>(jpx.Pixels[at + static_cast<size_t>(components - 1 - c)]);
  TPDFSampleImage image = sample_;
  image.Width = jpx.Width;
  image.Height = jpx.Height;
  image.BitsPerComponent = 8;
  image.Invert = false;
  // An RGBA image drops its opacity; the space follows the component count
  // when the dictionary names none that fits.
  const int colours = components == 4 && image.Space != TPDFImageSpace::DeviceCMYK ? 3 : components;
  if (components == 4 && colours == 3) {
    std::string rgb;
    for (size_t at = 0; at < samples.size(); at += 4) rgb.append(samples, at + 1, 3);
    samples = std::move(rgb);
  }
  const bool fits = image.Space == TPDFImageSpace::Indexed ? colours == 1
                    : image.Space != TPDFImageSpace::None &&
                          SpaceComponents(image.Space, image.Components) == colours;
  if (!fits) image.Space = colours == 1 ? TPDFImageSpace::DeviceGray : TPDFImageSpace::DeviceRGB;
  sample_ = image;
  Bitmap = orv::pdx::ConvertSamples(samples, sample_);
  Ready = Bitmap.has_value();
  MakeColorKeyMask(samples);
  Data.clear();
}

}  // namespace orv::pdx
