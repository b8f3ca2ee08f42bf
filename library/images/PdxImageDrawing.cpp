// The image decoder's drawing: the picture encoded once (BMP, PNG with the
// mask as alpha, or a two-colour PNG for a stencil) and mapped onto three
// corners by the canvas.
#include <algorithm>
#include <exception>
#include <optional>

#include "Bitmap.h"
#include "ByteOrder.h"
#include "GpPngCodec.h"
#include "PdxImageDecoder.h"
#include "PdxImageMasks.h"
#include "PdxPicasso.h"
#include "Streams.h"

namespace orv::pdx {

namespace {

constexpr int kBgr = 3;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr size_t kChunkHeader = 8;  // length and type

bool OneBit(const TPDFSampleBitmap& bitmap) { return bitmap.Layout == TPDFPixelLayout::OneBit; }

std::string ToString(const TRawBytes& bytes) { return {bytes.begin(), bytes.end()}; }

constexpr size_t kCoverageEntries = 256;

// A stencil as a palette PNG, its painted entries not black: a one-bit one
// with entry 0 unpainted and entry 1 painted; a reduced one with an entry
// for each share of a cell painted, in 0..255, that share its opacity.
std::string StencilPng(const TPDFSampleBitmap& bitmap) {
  TGpPixels pixels;
  pixels.Width = static_cast<int>(bitmap.Width);
  pixels.Height = static_cast<int>(bitmap.Height);
  pixels.Kind = TGpPixelKind::Indexed;
  pixels.IndexBits = OneBit(bitmap) ? 1 : 8;
  if (OneBit(bitmap)) pixels.Palette = {kOpaqueBlack, kOpaqueWhite};
  for (uint32_t share = 0; !OneBit(bitmap) && share < kCoverageEntries; ++share)
    pixels.Palette.push_back(share << 24 | (kOpaqueWhite & 0xFFFFFF));
  pixels.Indices.reserve(static_cast<size_t>(bitmap.Width * bitmap.Height));
  for (int64_t y = 0; y < bitmap.Height; ++y)
    for (int64_t x = 0; x < bitmap.Width; ++x)
      pixels.Indices.push_back(OneBit(bitmap) ? FirstChannel(bitmap, x, y) != 0 : FirstChannel(bitmap, x, y));
  return EncodePng(pixels);
}

// The picture with the mask as its alpha, both at the larger of their sizes.
// Only the canvas reads it back, at once: stored, not compressed.
std::string MaskedPng(const TPDFSampleBitmap& image, const TPDFSampleBitmap& mask) {
  const int64_t width = std::max(image.Width, mask.Width), height = std::max(image.Height, mask.Height);
  std::optional<TPDFSampleBitmap> resampled;
  if (image.Width != width || image.Height != height) resampled = ResampleBitmap(image, width, height);
  const TPDFSampleBitmap& picture = resampled ? *resampled : image;
  std::optional<TPDFSampleBitmap> resampledMask;
  if (mask.Width != width || mask.Height != height) resampledMask = ResampleBitmap(mask, width, height);
  const std::vector<uint8_t> alpha = MaskAlpha(resampledMask ? *resampledMask : mask);
  TGpPixels pixels;
  pixels.Width = static_cast<int>(width);
  pixels.Height = static_cast<int>(height);
  pixels.Kind = TGpPixelKind::Argb;
  pixels.Argb.resize(alpha.size());
  for (int64_t y = 0; y < height; ++y) {
    uint32_t* to = pixels.Argb.data() + y * width;
    const uint8_t* opacity = alpha.data() + y * width;
    if (picture.Layout != TPDFPixelLayout::Bgr) {
      for (int64_t x = 0; x < width; ++x) to[x] = uint32_t{opacity[x]} << 24 | FirstChannel(picture, x, y) * 0x010101u;
      continue;
    }
    const uint8_t* p = picture.Pixels.data() + y * picture.Stride;
    for (int64_t x = 0; x < width; ++x, p += kBgr)
      to[x] = uint32_t{opacity[x]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  }
  return EncodePng(pixels, TDeflateEffort::Stored);
}

// Where a chunk lies, kept apart from its bytes so that the file can change.
struct TChunkPlace {
  size_t Start = 0;  // of the length field
  size_t Length = 0;
  std::string Type;
};

std::vector<TChunkPlace> PngChunks(std::string_view png) {
  std::vector<TChunkPlace> chunks;
  WalkPngChunks({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, [&](const TPngChunk& chunk) {
    chunks.push_back({chunk.Start, chunk.Body.size(), std::string(chunk.Type)});
    return true;
  });
  return chunks;
}

std::string Chunk(std::string_view type, std::string_view body) {
  std::string chunk;
  PutPngChunk(chunk, type, body);
  return chunk;
}

// The stencil's PNG in the colour: of two entries, the painted one (the one
// that is not black) and the other transparent; of a reduced stencil's,
// every entry, whose opacities stay. Another palette is left as it is.
std::string PaintStencil(std::string png, int32_t color) {
  const std::vector<TChunkPlace> chunks = PngChunks(png);
  auto find = [&](std::string_view type) {
    return std::find_if(chunks.begin(), chunks.end(), [&](const TChunkPlace& c) { return c.Type == type; });
  };
  const auto plte = find("PLTE");
  const bool coverage = plte != chunks.end() && plte->Length == kCoverageEntries * kBgr;
  if (plte == chunks.end() || (plte->Length != 2 * kBgr && !coverage)) return png;
  std::string entries = png.substr(plte->Start + kChunkHeader, plte->Length);
  const bool firstPainted = std::any_of(entries.begin(), entries.begin() + kBgr, [](char c) { return c != 0; });
  for (size_t at = 0; at < entries.size(); at += kBgr) {
    if (!coverage && (at == 0) != firstPainted) continue;
    entries[at] = static_cast<char>(color & 0xFF);
    entries[at + 1] = static_cast<char>(color >> 8 & 0xFF);
    entries[at + 2] = static_cast<char>(color >> 16 & 0xFF);
  }
  const std::string palette = Chunk("PLTE", entries);
  png.replace(plte->Start, palette.size(), palette);
  if (coverage) return png;
  const std::string trns = Chunk("tRNS", firstPainted ? std::string("\xFF\x00", 2) : std::string("\x00\xFF", 2));
  const auto old = find("tRNS");
  const auto idat = find("IDAT");
  if (old != chunks.end() && old->Length == 2) png.replace(old->Start, trns.size(), trns);
  else if (idat != chunks.end()) png.insert(idat->Start, trns);
  return png;
}

// A one-bit work bitmap's set bits are white; a grey one's bytes are their
// own grey.
std::vector<TColor> LayoutPalette(const TPDFSampleBitmap& samples) {
  if (samples.Layout == TPDFPixelLayout::OneBit) return {0x000000, 0xFFFFFF};
  std::vector<TColor> greys;
  for (TColor grey = 0; samples.Layout == TPDFPixelLayout::Grey && grey < 256; ++grey) greys.push_back(grey * 0x010101);
  return greys;
}

TPixelFormat LayoutFormat(const TPDFSampleBitmap& samples) {
  switch (samples.Layout) {
    case TPDFPixelLayout::OneBit: return TPixelFormat::pf1bit;
    case TPDFPixelLayout::Grey: return TPixelFormat::pf8bit;
    case TPDFPixelLayout::Bgr: break;
  }
  return TPixelFormat::pf24bit;
}

}  // namespace

TBitmap BitmapOf(const TPDFSampleBitmap& samples) {
  TBitmap bitmap(static_cast<int>(samples.Width), static_cast<int>(samples.Height), LayoutFormat(samples),
                 TBitmapFill::Unset);
  if (samples.Layout != TPDFPixelLayout::Bgr) bitmap.SetPalette(LayoutPalette(samples));
  for (int y = 0; y < bitmap.Height(); ++y) {
    auto row = bitmap.ScanLine(y);
    std::copy_n(samples.Pixels.data() + y * samples.Stride, std::min<size_t>(row.size(), samples.Stride),
                row.data());
  }
  return bitmap;
}

TPDFImageDecoder::TPDFImageDecoder() = default;
TPDFImageDecoder::~TPDFImageDecoder() = default;

// Drawn or listed, the stencil lives on only as a PNG; the EPS output keeps
// its bits or coverage. Its pixels still count as held.
void TPDFImageDecoder::FinishStencil() {
  if (BitmapOutput) return;
  EncodedStream = std::make_unique<TMemoryStream>(StencilPng(*Bitmap));
  EncodedKind = TPDFEncodedKind::Png;
  Bitmap.reset();
}

void TPDFImageDecoder::MakeEncodedStream() {
  if (MaskKind == TPDFMaskKind::Stencil && Bitmap) {
    EncodedStream = std::make_unique<TMemoryStream>(StencilPng(*Bitmap));
  } else if (MaskBitmap && Bitmap) {
    EncodedStream = std::make_unique<TMemoryStream>(MaskedPng(*Bitmap, *MaskBitmap));
  } else {
    // The BMP file goes into the stream as it was written, not copied.
    EncodedStream = std::make_unique<TMemoryStream>();
    EncodedStream->Assign(BitmapFile());
  }
}

// Drawn, the picture lives on only as its encoded stream, as a stencil
// does: the canvas loads it while the work bitmaps would still take their
// room. Their pixels still count as held.
void TPDFImageDecoder::ReleaseEncodedPixels() {
  if (BitmapOutput) return;
  Bitmap.reset();
  MaskBitmap.reset();
}

void TPDFImageDecoder::DrawToCanvas(TPDFPicasso& canvas, const TPdxMatrix& m, int32_t fillColor) {
  if (!Ready) return;
  try {
    if (!EncodedStream) {
      // A picture that cannot be encoded is not tried again on the next draw.
      Ready = false;
      MakeEncodedStream();
      ReleaseEncodedPixels();
      Ready = true;
    }
    const double x1 = m[2] + m[4], y1 = m[3] + m[5];
    const double x2 = m[0] + m[2] + m[4], y2 = m[1] + m[3] + m[5];
    const double x3 = m[4], y3 = m[5];
    if (MaskKind != TPDFMaskKind::Stencil) {
      EncodedStream->SetPosition(0);
      canvas.DrawImageStream(*EncodedStream, x1, y1, x2, y2, x3, y3);
      return;
    }
    const std::string png = PaintStencil(GetImageData(), fillColor);
    TMemoryStream painted(png);
    canvas.DrawImageStream(painted, x1, y1, x2, y2, x3, y3);
  } catch (const std::exception&) {
    // A picture that cannot be made or drawn is left out.
    RecordDamage(TPDFDamageKind::PictureNotDrawn);
  }
}

int64_t TPDFImageDecoder::GetImageDataSize() const {
  return EncodedStream ? EncodedStream->GetSize() : static_cast<int64_t>(Data.size());
}

std::string TPDFImageDecoder::GetImageData() const {
  if (!EncodedStream) return ToString(BitmapFile());
  return {reinterpret_cast<const char*>(EncodedStream->Memory()), static_cast<size_t>(EncodedStream->GetSize())};
}

// Written from the work bitmap's rows, without a bitmap between.
TRawBytes TPDFImageDecoder::BitmapFile() const {
  if (!Bitmap || Bitmap->Width <= 0 || Bitmap->Height <= 0) return TBitmap(1, 1).SaveToRawBytes();
  const TPDFSampleBitmap& b = *Bitmap;
  return TBitmap::FileOfRows(static_cast<int>(b.Width), static_cast<int>(b.Height), LayoutFormat(b),
                             LayoutPalette(b), b.Pixels, static_cast<size_t>(b.Stride));
}

}  // namespace orv::pdx
