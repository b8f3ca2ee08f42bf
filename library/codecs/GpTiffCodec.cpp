/*
 * Lets libtiff read and write TIFF data held in memory. A TTiffMemory holds the bytes and a
 * position, and the procs given to TIFFClientOpenExt read, write and seek within it. DecodeTiff
 * asks libtiff for a top-left RGBA raster of the first page and unpremultiplies it; EncodeTiff
 * writes 8-bit RGB or RGBA scanlines with LZW. TGpTiffBitRows keeps a handle and its memory
 * together in TFile so that one-bit rows can be read on demand. Open silences libtiff's errors and
 * warnings and caps its single allocations by the pixel limit.
 */
#include "GpTiffCodec.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "Limits.h"

namespace orv::pdx {

namespace {

// The bytes libtiff reads or writes, with its position.
struct TTiffMemory {
  // The decoder's own copy of the input, or the output as writes grow it.
  std::string bytes;
  uint64_t position = 0;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* m = static_cast<TTiffMemory*>(handle);
  // A read at or past the end returns 0 bytes, which libtiff takes as a short read.
  if (size < 0 || m->position >= m->bytes.size()) return 0;
  const size_t count = std::min<uint64_t>(static_cast<uint64_t>(size), m->bytes.size() - m->position);
  std::memcpy(buffer, m->bytes.data() + m->position, count);
  m->position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* m = static_cast<TTiffMemory*>(handle);
  if (size < 0) return 0;
  const auto count = static_cast<size_t>(size);
  // A write past the end grows the string; any gap left by an earlier seek beyond the end fills
  // with zero bytes.
  if (m->position + count > m->bytes.size()) m->bytes.resize(m->position + count);
  std::memcpy(m->bytes.data() + m->position, buffer, count);
  m->position += count;
  return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* m = static_cast<TTiffMemory*>(handle);
  // SEEK_SET and any other whence count from 0. The position may land past the end, where reads
  // give nothing.
  const uint64_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->bytes.size() : 0;
  m->position = base + offset;
  return m->position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<TTiffMemory*>(handle)->bytes.size(); }
// Returning 0 declines mapping, so libtiff reads through ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's messages are not ours to print.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTiffClose {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TTiffHandle = std::unique_ptr<TIFF, TTiffClose>;

struct TOptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

TTiffHandle Open(TTiffMemory& memory, const char* mode) {
  std::unique_ptr<TIFFOpenOptions, TOptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
  // Four bytes for each pixel of the largest image, the size of a full RGBA raster.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(limits::kMaxImagePixels * 4));
  // The handle keeps a pointer to memory, so memory must outlive it. TFile and DecodeTiff both
  // declare the memory before the handle, so the handle is destroyed first.
  return TTiffHandle(TIFFClientOpenExt("memory", mode, &memory, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                       MapProc, UnmapProc, options.get()));
}

// libtiff's RGBA pixels are premultiplied (0xAABBGGRR); ours are not.
uint32_t Unpremultiplied(uint32_t abgr) {
  const uint32_t a = TIFFGetA(abgr);
  // Division rounds to nearest: with a = 128 and v = 64, (16320 + 64) / 128 = 128. Pixels with a =
  // 0 become black.
  auto channel = [&](uint32_t v) { return a == 0 ? 0 : std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
  // The result is laid out as AARRGGBB.
  return (a << 24) | (channel(TIFFGetR(abgr)) << 16) | (channel(TIFFGetG(abgr)) << 8) | channel(TIFFGetB(abgr));
}

}  // namespace

struct TGpTiffBitRows::TFile {
  TTiffMemory Memory;
  TTiffHandle Tiff;
};

TGpTiffBitRows::TGpTiffBitRows(std::span<const uint8_t> data)
    : file_(std::make_unique<TFile>(TFile{{std::string(data.begin(), data.end())}, nullptr})) {
  file_->Tiff = Open(file_->Memory, "rm");
  TIFF* tiff = file_->Tiff.get();
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, samples = 0;
  // Any failure leaves width_ and height_ at 0, the sign of an unusable file. Tiled pages are
  // refused because TIFFReadScanline reads strips.
  if (!tiff || !TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
      !TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits) ||
      !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) || bits != 1 || samples != 1 ||
      !GpPixelsFit(width, height) || TIFFIsTiled(tiff))
    return;
  width_ = width;
  height_ = height;
}

TGpTiffBitRows::~TGpTiffBitRows() = default;

bool TGpTiffBitRows::ReadRows(std::span<uint8_t> band) {
  // Packed rows round up: width 10 gives 2 bytes. Width 0 gives 0, so the loop never runs and the
  // result is false.
  const auto rowBytes = static_cast<size_t>((width_ + 7) / 8);
  // Only whole rows are filled; bytes of the band left over after the last whole row are
  // untouched.
  for (size_t at = 0; rowBytes > 0 && at + rowBytes <= band.size(); at += rowBytes, ++row_) {
    if (row_ >= height_ ||
        TIFFReadScanline(file_->Tiff.get(), band.data() + at, static_cast<uint32_t>(row_), 0) < 0)
      return false;
  }
  // True while rows remain to be read.
  return row_ < height_;
}

std::optional<TGpPixels> DecodeTiff(std::span<const uint8_t> data) {
  TTiffMemory memory{std::string(data.begin(), data.end())};
  const TTiffHandle tiff = Open(memory, "rm");
  uint32_t width = 0, height = 0;
  if (!tiff || !TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) || !GpPixelsFit(width, height))
    return std::nullopt;
  // GpPixelsFit has already bounded width * height, which sizes this raster.
  std::vector<uint32_t> raster(size_t{width} * height);
  // ORIENTATION_TOPLEFT puts the first row at the top; stop-on-error 0 lets libtiff go on past
  // damaged data.
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
    return std::nullopt;
  TGpPixels pixels;
  pixels.Width = static_cast<int>(width);
  pixels.Height = static_cast<int>(height);
  uint16_t extra = 0;
  uint16_t* extraTypes = nullptr;
  // Any extra sample, whatever its type, makes the picture ARGB.
  pixels.Kind = TIFFGetField(tiff.get(), TIFFTAG_EXTRASAMPLES, &extra, &extraTypes) && extra > 0
                    ? TGpPixelKind::Argb
                    : TGpPixelKind::Rgb;
  pixels.Argb.resize(raster.size());
  std::transform(raster.begin(), raster.end(), pixels.Argb.begin(), Unpremultiplied);
  return pixels;
}

std::string EncodeTiff(const TGpPixels& pixels) {
  TTiffMemory memory;
  {
    const TTiffHandle tiff = Open(memory, "w");
    if (!tiff) return {};
    const uint16_t channels = pixels.Kind == TGpPixelKind::Argb ? 4 : 3;
    TIFF* t = tiff.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(pixels.Width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(pixels.Height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t{8});
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t{PHOTOMETRIC_RGB});
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t{PLANARCONFIG_CONTIG});
    TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t{COMPRESSION_LZW});
    // A request of 0 lets libtiff choose the rows per strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t{RESUNIT_INCH});
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(pixels.DpiX));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(pixels.DpiY));
    if (channels == 4) {
      // Unassociated alpha matches the unpremultiplied ARGB words written below.
      const uint16_t unassociated = EXTRASAMPLE_UNASSALPHA;
      TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t{1}, &unassociated);
    }
    std::vector<uint8_t> row(size_t(pixels.Width) * channels);
    for (int y = 0; y < pixels.Height; ++y) {
      for (int x = 0; x < pixels.Width; ++x) {
        // Argb holds one AARRGGBB word per pixel, row by row; samples go out as R, G, B and then
        // A.
        const uint32_t c = pixels.Argb[size_t(y) * pixels.Width + x];
        uint8_t* px = &row[size_t(x) * channels];
        px[0] = static_cast<uint8_t>(c >> 16);
        px[1] = static_cast<uint8_t>(c >> 8);
        px[2] = static_cast<uint8_t>(c);
        if (channels == 4) px[3] = static_cast<uint8_t>(c >> 24);
      }
      // A failed row returns an empty string; the handle still closes as the block is left.
      if (TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0) < 0) return {};
    }
  }
  // The block's end has closed the handle and flushed libtiff's data into memory, so the bytes are
  // complete only here.
  return std::move(memory.bytes);
}

}  // namespace orv::pdx
