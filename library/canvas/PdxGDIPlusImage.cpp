// The image half of the GDI+ stand-in: loading, encoders and drawing.
#include "PdxGDIPlus.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <span>

#include "Bitmap.h"
#include "BitmapSurface.h"
#include "GpColorProfile.h"
#include "GpPngCodec.h"
#include "GpTiffCodec.h"
#include "JpegImage.h"
#include "Limits.h"
#include "Streams.h"

namespace orv::pdx {

namespace {

// Chooses the routine GdipSaveImageToStream runs for the CLSID the caller passes.
enum class TEncoderKind { Bmp, Png, Tiff };

struct TEncoder {
  TEncoderKind Kind;
  TGpImageCodecInfo Info;
};

// The CLSIDs GDI+ gives its built-in encoders ({557CF40n-1A04-11D3-9A73-0000F81EF32E}).
constexpr TGpClsid EncoderClsid(uint8_t n) {
  return {static_cast<uint8_t>(0x00 + n), 0xF4, 0x7C, 0x55, 0x04, 0x1A, 0xD3, 0x11,
          0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E};
}

// Built on the first call and kept. Its order is the order GdipGetImageEncoders reports, and its
// size is the count GdipGetImageEncodersSize answers.
const std::vector<TEncoder>& Encoders() {
  static const std::vector<TEncoder> encoders{
      {TEncoderKind::Bmp, {EncoderClsid(0), "BMP", "image/bmp"}},
      {TEncoderKind::Png, {EncoderClsid(6), "PNG", "image/png"}},
      {TEncoderKind::Tiff, {EncoderClsid(5), "TIFF", "image/tiff"}},
  };
  return encoders;
}

// A bitmap with a palette is read as indices; one without is read as direct colour.
bool IsIndexed(const TBitmap& bitmap) { return !bitmap.Palette().empty(); }

// The palette indices of a row of 1, 4 or 8 bits a pixel, first pixel in
// the high bits.
void UnpackIndices(std::span<const uint8_t> row, int bits, std::span<uint8_t> out) {
  // With 4 bits, the mask is 0xF; pixel 3 starts at bit 12, so byte 1 shifted right by 8 − 4 − 4 =
  // 0 gives its low nibble. With 1 bit, pixel 0 is shifted by 7.
  const unsigned mask = (1u << bits) - 1;
  for (size_t x = 0; x < out.size(); ++x) {
    const size_t bit = x * static_cast<size_t>(bits);
    out[x] = static_cast<uint8_t>(row[bit / 8] >> (8 - bits - static_cast<int>(bit % 8)) & mask);
  }
}

// Opaque 0xAARRGGBB of a row of blue-green-red(-unused) pixels.
void ArgbOfRow(const uint8_t* row, size_t bytesPerPixel, std::span<uint32_t> out) {
  for (uint32_t& argb : out) {
    // Bytes come in the row's order blue, green, red. Alpha is forced to 0xFF, so the fourth byte
    // of 32-bit rows is ignored.
    argb = 0xFF000000u | uint32_t{row[2]} << 16 | uint32_t{row[1]} << 8 | row[0];
    row += bytesPerPixel;
  }
}

// Row by row, each vector sized once: pictures here are page-sized.
TGpPixels PixelsOfBitmap(const TBitmap& bitmap) {
  TGpPixels p;
  p.Width = bitmap.Width();
  p.Height = bitmap.Height();
  const auto width = static_cast<size_t>(p.Width);
  const int bits = bitmap.BitsPerPixel();
  if (IsIndexed(bitmap)) {
    p.Kind = TGpPixelKind::Indexed;
    p.IndexBits = bits;
    std::transform(bitmap.Palette().begin(), bitmap.Palette().end(), std::back_inserter(p.Palette), ArgbFromColor);
    p.Indices.resize(width * static_cast<size_t>(p.Height));
    for (int y = 0; y < p.Height; ++y)
      UnpackIndices(bitmap.ScanLine(y), bits, std::span(p.Indices).subspan(y * width, width));
    p.ExpandIndices();
    return p;
  }
  p.Argb.resize(width * static_cast<size_t>(p.Height));
  for (int y = 0; y < p.Height; ++y)
    ArgbOfRow(bitmap.ScanLine(y).data(), static_cast<size_t>(bits / 8), std::span(p.Argb).subspan(y * width, width));
  return p;
}

TPixelFormat IndexedFormat(int bits) {
  // 1 bit stays 1 bit, 2 to 4 bits widen to 4, and anything else takes 8.
  return bits == 1 ? TPixelFormat::pf1bit : bits <= 4 ? TPixelFormat::pf4bit : TPixelFormat::pf8bit;
}

std::string EncodeBmp(const TGpPixels& p) {
  // An indexed kind with an empty palette is written as 24-bit colour from Argb.
  const bool indexed = p.Kind == TGpPixelKind::Indexed && !p.Palette.empty();
  TBitmap bitmap(p.Width, p.Height, indexed ? IndexedFormat(p.IndexBits) : TPixelFormat::pf24bit);
  if (indexed) {
    std::vector<TColor> palette;
    std::transform(p.Palette.begin(), p.Palette.end(), std::back_inserter(palette), ColorFromArgb);
    // The palette is cut to what the format can index: 300 entries at 8 bits keep 256.
    palette.resize(std::min<size_t>(palette.size(), size_t{1} << bitmap.BitsPerPixel()));
    bitmap.SetPalette(std::move(palette));
  }
  for (int y = 0; y < p.Height; ++y) {
    for (int x = 0; x < p.Width; ++x) {
      // Row-major: pixel (2, 1) of a 10-wide image sits at 12.
      const size_t at = size_t(y) * p.Width + x;
      if (indexed) bitmap.SetPixelIndex(x, y, p.Indices[at]);
      else bitmap.SetPixel(x, y, ColorFromArgb(p.Argb[at]));
    }
  }
  const auto bytes = bitmap.SaveToBytes();
  return {bytes.begin(), bytes.end()};
}

bool StartsWith(std::span<const uint8_t> data, std::string_view prefix) {
  // Compares bytes as unsigned, so prefixes with bytes above 0x7F still match.
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin(),
                                                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

std::optional<TGpPixels> Decode(std::span<const uint8_t> data) {
  if (StartsWith(data, kPngSignature)) return DecodePng(data);
  // The explicit length 4 keeps the embedded NUL in the prefix; a string_view built from the
  // literal alone would stop before it.
  if (StartsWith(data, {"II*\0", 4}) || StartsWith(data, {"MM\0*", 4})) return DecodeTiff(data);
  if (StartsWith(data, "BM")) {
    TBitmap bitmap;
    bitmap.LoadFromBytes(data);
    return PixelsOfBitmap(bitmap);
  }
  if (StartsWith(data, "\xFF\xD8")) return PixelsOfBitmap(*DecodeJpeg(data));
  // Any other start, empty data included, is not a known format.
  return std::nullopt;
}

// The whole stream, wherever its position stands: callers hand over streams
// they have just written. A memory stream's bytes are read where they lie;
// another stream's are read into holder.
std::span<const uint8_t> AllBytes(TStream& stream, std::string& holder) {
  stream.SetPosition(0);
  const int64_t rest = stream.GetSize();
  // An empty stream, a failing size, or a size beyond limits::kDecodeCap yields an empty span,
  // which Decode then rejects.
  if (rest <= 0 || static_cast<uint64_t>(rest) > limits::kDecodeCap) return {};
  if (const auto* memory = dynamic_cast<const TMemoryStream*>(&stream)) {
    // Leaves the position at the end, where a full read would leave it.
    stream.SetPosition(rest);
    return {memory->Memory(), static_cast<size_t>(rest)};
  }
  holder.assign(static_cast<size_t>(rest), '\0');
  // A short read shrinks holder to what arrived; a negative result counts as nothing read.
  holder.resize(static_cast<size_t>(std::max(0, stream.Read(holder.data(), static_cast<int32_t>(rest)))));
  return {reinterpret_cast<const uint8_t*>(holder.data()), holder.size()};
}

bool InKey(uint32_t argb, const TGpImageAttributes& a) { return InColorKey(argb, a.KeyLow, a.KeyHigh); }

uint32_t Premultiplied(uint32_t argb) {
  const uint32_t a = argb >> 24;
  // Rounded premultiplication: with alpha 0x80, a channel of 0xFF becomes (255·128 + 127) / 255 =
  // 128.
  auto scale = [&](int shift) { return ((((argb >> shift) & 0xFF) * a + 127) / 255) << shift; };
  return (a << 24) | scale(16) | scale(8) | scale(0);
}

bool Opaque(const TGpPixels& p) {
  return std::all_of(p.Argb.begin(), p.Argb.end(), [](uint32_t argb) { return argb >> 24 == 0xFF; });
}

// cairo's premultiplied pixels. Opaque pixels without a colour key are that
// already: the surface then reads them where they lie, and the caller keeps
// them alive and unchanged until it has finished the surface.
TCairoSurface SurfaceOf(const TGpPixels& p, const TGpImageAttributes* attributes) {
  // Pixels whose Argb doesn't cover Width × Height give no surface, so DrawMapped answers
  // OutOfMemory.
  if (p.Argb.size() < static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height)) return nullptr;
  const bool keyed = attributes != nullptr && attributes->KeyEnabled;
  if (!keyed && Opaque(p)) {
    // cairo only reads a source surface's pixels.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(p.Argb.data()));
    TCairoSurface surface(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, p.Width, p.Height,
                                                              p.Width * static_cast<int>(sizeof(uint32_t))));
    // A surface in an error state is dropped, so callers only need to test for null.
    return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS ? std::move(surface) : nullptr;
  }
  TCairoSurface surface = UnsetSurface(CAIRO_FORMAT_ARGB32, p.Width, p.Height);
  if (!surface) return nullptr;
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < p.Height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < p.Width; ++x) {
      const uint32_t argb = p.Argb[size_t(y) * p.Width + x];
      // Keyed pixels become fully transparent. The key is tested on the straight colour, before
      // premultiplying.
      row[x] = keyed && InKey(argb, *attributes) ? 0 : Premultiplied(argb);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// Pixels past cairo's largest surface, each box of fx × fy averaged into one.
TGpPixels ReducedPixels(const TGpPixels& p, int fx, int fy) {
  TGpPixels out;
  // Rounded up, so a partial box at the right or bottom still yields a pixel: width 10 with fx 4
  // gives 3.
  out.Width = (p.Width + fx - 1) / fx;
  out.Height = (p.Height + fy - 1) / fy;
  out.Kind = TGpPixelKind::Argb;
  out.Argb.resize(size_t(out.Width) * out.Height);
  std::vector<uint32_t> sums(size_t(out.Width) * 4);
  for (int y = 0; y < out.Height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    // The last band of rows may be shorter than fy.
    const int rows = std::min(fy, p.Height - y * fy);
    for (int sy = y * fy; sy < y * fy + rows; ++sy)
      for (int x = 0; x < p.Width; ++x)
        for (int c = 0; c < 4; ++c) sums[size_t(x / fx) * 4 + c] += p.Argb[size_t(sy) * p.Width + x] >> (8 * c) & 0xFF;
    for (int x = 0; x < out.Width; ++x) {
      // Averages only the pixels actually in the box: the last column of a 10-wide picture with fx
      // 4 covers 2 columns, so count is 2 × rows.
      const auto count = static_cast<uint32_t>(rows * std::min(fx, p.Width - x * fx));
      uint32_t argb = 0;
      // Adding count / 2 before dividing rounds to nearest.
      for (int c = 0; c < 4; ++c) argb |= (sums[size_t(x) * 4 + c] + count / 2) / count << (8 * c);
      out.Argb[size_t(y) * out.Width + x] = argb;
    }
  }
  return out;
}

// The picture's area as the path: for a picture that maps upright (no
// rotation or skew), every device pixel it touches, so that pictures placed
// edge to edge (strips of a scan) meet without a seam; the pixels it gains
// take its edge samples. x, y, w, h: the area in the current user space.
void PicturePath(cairo_t* c, double x, double y, double w, double h) {
  cairo_matrix_t m;
  cairo_get_matrix(c, &m);
  // Rotated, skewed or empty areas keep the exact parallelogram.
  if (m.xy != 0 || m.yx != 0 || w <= 0 || h <= 0) return cairo_rectangle(c, x, y, w, h);
  double x1 = x, y1 = y, x2 = x + w, y2 = y + h;
  cairo_user_to_device(c, &x1, &y1);
  cairo_user_to_device(c, &x2, &y2);
  // Rounds outward: device x from 10.3 to 20.6 covers pixels 10 to 21, a width of 11.
  const double left = std::floor(std::min(x1, x2)), right = std::ceil(std::max(x1, x2));
  const double top = std::floor(std::min(y1, y2)), bottom = std::ceil(std::max(y1, y2));
  // The rectangle is now given in device coordinates. The source pattern was set earlier and keeps
  // the mapping it took then, so the picture doesn't move.
  cairo_identity_matrix(c);
  cairo_rectangle(c, left, top, right - left, bottom - top);
}

// The source rectangle onto the parallelogram of three points; a matrix
// cairo cannot invert (a flat parallelogram, a vanished source) draws nothing.
TGpStatus DrawMapped(TGpGraphics& graphics, const TGpImage& image, std::span<const TGpPointF> points, double sx,
                     double sy, double sw, double sh, const TGpImageAttributes* attributes) {
  // Requires exactly three points and a non-empty picture, even when recording.
  if (points.size() != 3 || image.Pixels.Width <= 0) return TGpStatus::InvalidParameter;
  if (graphics.Recorder() != nullptr) {
    // The recorder gets the original picture and source rectangle; the matrix checks and the
    // reduction apply only to cairo drawing.
    graphics.Recorder()->DrawImage(image, points, sx, sy, sw, sh, attributes);
    return TGpStatus::Ok;
  }
  const TGpPointF &p1 = points[0], &p2 = points[1], &p3 = points[2];
  cairo_matrix_t m;
  // Sends source point (sx, sy) to p1, (sx + sw, sy) to p2 and (sx, sy + sh) to p3: one source
  // pixel across moves by (p2 − p1) / sw, one down by (p3 − p1) / sh.
  cairo_matrix_init(&m, (p2.X - p1.X) / sw, (p2.Y - p1.Y) / sw, (p3.X - p1.X) / sh, (p3.Y - p1.Y) / sh, p1.X, p1.Y);
  cairo_matrix_translate(&m, -sx, -sy);
  cairo_matrix_t inverse = m;
  // A zero source width or height divides by zero, giving infinite or NaN entries, which are
  // rejected here before inverting.
  for (const double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0})
    if (!std::isfinite(v)) return TGpStatus::InvalidParameter;
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return TGpStatus::InvalidParameter;
  // A picture past cairo's largest surface is drawn reduced to fit it.
  const int fx = (image.Pixels.Width + kMaxSurfaceSide - 1) / kMaxSurfaceSide;
  const int fy = (image.Pixels.Height + kMaxSurfaceSide - 1) / kMaxSurfaceSide;
  const bool reduced = fx > 1 || fy > 1;
  // After this scale, reduced pixel u stands for source pixel u·fx, so the picture still lands on
  // the same three points.
  if (reduced) cairo_matrix_scale(&m, fx, fy);
  // Held in this scope until the surface is finished, since SurfaceOf may read these pixels in
  // place.
  const TGpPixels reducedPixels = reduced ? ReducedPixels(image.Pixels, fx, fy) : TGpPixels{};
  const TCairoSurface surface = SurfaceOf(reduced ? reducedPixels : image.Pixels, attributes);
  if (!surface) return TGpStatus::OutOfMemory;
  cairo_t* c = graphics.Context();
  cairo_save(c);
  cairo_new_path(c);
  cairo_set_antialias(c, graphics.Smoothing == TGpSmoothingMode::AntiAlias ? CAIRO_ANTIALIAS_DEFAULT
                                                                          : CAIRO_ANTIALIAS_NONE);
  cairo_transform(c, &m);
  // Set after cairo_transform so the pattern takes the picture's mapping; PicturePath can later
  // reset the matrix without moving the picture.
  cairo_set_source_surface(c, surface.get(), 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(c);
  // PAD repeats the edge pixels into the area PicturePath adds, and stops filtering at the
  // picture's border from blending in transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, graphics.Interpolation == TGpInterpolationMode::NearestNeighbor
                                        ? CAIRO_FILTER_NEAREST
                                        : CAIRO_FILTER_GOOD);
  // The source rectangle in the surface's own pixels, divided by the reduction factors.
  PicturePath(c, sx / fx, sy / fy, sw / fx, sh / fy);
  const double opacity = attributes != nullptr ? attributes->Opacity : 1;
  // cairo_fill takes no alpha, so a partial opacity clips to the path and paints the clipped area
  // with that alpha instead.
  if (opacity < 1) {
    cairo_clip(c);
    cairo_paint_with_alpha(c, opacity);
  } else {
    cairo_fill(c);
  }
  // Restores the caller's matrix, clip, source and antialias setting.
  cairo_restore(c);
  // Whatever still holds the surface copies its pixels now, while they live.
  cairo_surface_finish(surface.get());
  return TGpStatus::Ok;
}

// Colour management takes the profile a PNG carries to sRGB; other
// pictures, and PNGs without one, load as they are.
void ApplyColorProfile(std::span<const uint8_t> data, TGpPixels& pixels) {
  if (!StartsWith(data, kPngSignature)) return;
  const auto profile = TGpColorProfile::ToSrgb(PngColorProfile(data), TGpProfileSpace::Rgb);
  if (!profile) return;
  // Palette entries are converted as well as direct colours, so indexed pictures change too.
  profile->ConvertArgb(pixels.Argb);
  profile->ConvertArgb(pixels.Palette);
}

TGpStatus LoadImage(TStream& stream, bool colorManaged, std::unique_ptr<TGpImage>& image) {
  std::string holder;
  const std::span<const uint8_t> data = AllBytes(stream, holder);
  try {
    auto pixels = Decode(data);
    // On every failure path, image is left as it was.
    if (!pixels) return TGpStatus::UnknownImageFormat;
    if (colorManaged) ApplyColorProfile(data, *pixels);
    image = std::make_unique<TGpImage>(TGpImage{std::move(*pixels)});
    return TGpStatus::Ok;
  } catch (const std::exception&) {
    // A decoder that throws on malformed data is reported as an unknown format instead of passing
    // the exception on.
    return TGpStatus::UnknownImageFormat;
  }
}

}  // namespace

TGpStatus GdipLoadImageFromStream(TStream& stream, std::unique_ptr<TGpImage>& image) {
  return LoadImage(stream, false, image);
}

TGpStatus GdipLoadImageFromStreamICM(TStream& stream, std::unique_ptr<TGpImage>& image) {
  return LoadImage(stream, true, image);
}

TGpStatus GdipSaveImageToStream(const TGpImage* image, TStream& stream, const TGpClsid& encoder) {
  if (image == nullptr) return TGpStatus::InvalidParameter;
  const auto& all = Encoders();
  const auto found = std::find_if(all.begin(), all.end(), [&](const TEncoder& e) { return e.Info.Clsid == encoder; });
  if (found == all.end()) return TGpStatus::InvalidParameter;
  std::string bytes;
  try {
    switch (found->Kind) {
      case TEncoderKind::Bmp: bytes = EncodeBmp(image->Pixels); break;
      case TEncoderKind::Png: bytes = EncodePng(image->Pixels); break;
      case TEncoderKind::Tiff: bytes = EncodeTiff(image->Pixels); break;
    }
  } catch (const std::exception&) {
    return TGpStatus::GenericError;
  }
  // An empty result counts as failure, and nothing is written.
  if (bytes.empty()) return TGpStatus::GenericError;
  stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  return TGpStatus::Ok;
}

TGpStatus GdipGetImageEncodersSize(uint32_t& count, uint32_t& size) {
  count = static_cast<uint32_t>(Encoders().size());
  // Counts whole TGpImageCodecInfo objects, one per table entry.
  size = count * sizeof(TGpImageCodecInfo);
  return TGpStatus::Ok;
}

TGpStatus GdipGetImageEncoders(uint32_t count, uint32_t size, std::span<TGpImageCodecInfo> encoders) {
  const auto& all = Encoders();
  // The caller must pass back exactly the count and size GdipGetImageEncodersSize answered, with
  // room for every entry.
  if (count != all.size() || size != count * sizeof(TGpImageCodecInfo) || encoders.size() < all.size())
    return TGpStatus::InvalidParameter;
  std::transform(all.begin(), all.end(), encoders.begin(), [](const TEncoder& e) { return e.Info; });
  return TGpStatus::Ok;
}

TGpStatus GdipCreateImageAttributes(std::unique_ptr<TGpImageAttributes>& attributes) {
  attributes = std::make_unique<TGpImageAttributes>();
  return TGpStatus::Ok;
}

TGpStatus GdipSetImageAttributesColorKeys(TGpImageAttributes* attributes, bool enable, TGpArgb low, TGpArgb high) {
  if (attributes == nullptr) return TGpStatus::InvalidParameter;
  attributes->KeyEnabled = enable;
  attributes->KeyLow = low;
  attributes->KeyHigh = high;
  return TGpStatus::Ok;
}

TGpStatus GdipSetImageAttributesOpacity(TGpImageAttributes* attributes, double opacity) {
  // Written as a negation so that NaN is rejected as well.
  if (attributes == nullptr || !(opacity >= 0 && opacity <= 1)) return TGpStatus::InvalidParameter;
  attributes->Opacity = opacity;
  return TGpStatus::Ok;
}

TGpStatus GdipGetImageWidth(const TGpImage* image, uint32_t& width) {
  if (image == nullptr) return TGpStatus::InvalidParameter;
  width = static_cast<uint32_t>(image->Pixels.Width);
  return TGpStatus::Ok;
}

TGpStatus GdipGetImageHeight(const TGpImage* image, uint32_t& height) {
  if (image == nullptr) return TGpStatus::InvalidParameter;
  height = static_cast<uint32_t>(image->Pixels.Height);
  return TGpStatus::Ok;
}

// The source unit is ignored: source coordinates are always the image's own pixels.
TGpStatus GdipDrawImagePointsRect(TGpGraphics* graphics, const TGpImage* image, std::span<const TGpPointF> points,
                                  float srcX, float srcY, float srcWidth, float srcHeight, TGpUnit,
                                  const TGpImageAttributes* attributes) {
  if (graphics == nullptr || image == nullptr) return TGpStatus::InvalidParameter;
  return DrawMapped(*graphics, *image, points, srcX, srcY, srcWidth, srcHeight, attributes);
}

}  // namespace orv::pdx
