/*
 * Decodes and encodes JPEG 2000 through OpenJPEG, using in-memory stream callbacks instead of
 * files. LoadFromStream copies the rest of the stream and picks JP2 or bare-codestream decoding
 * from the leading bytes. It checks sizes against the decode limits both before and after
 * decoding. It then writes each used component into an interleaved byte buffer through
 * TComponentWriter, converting sYCC to RGB last. SaveToStream builds an 8-bit sRGB image from the
 * pixels, chooses lossless or rate-based lossy settings and encodes a JP2 into a growing TSink
 * before writing it out. The codec, stream and image handles are held in unique_ptrs with
 * OpenJPEG's destroy functions, so a throw releases them.
 */
#include "PdxJpeg2000Bitmap.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "CheckedMath.h"
#include "Limits.h"
#include "Streams.h"

namespace orv::pdx {

namespace {

constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
constexpr uint8_t kCodestreamStart[] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr int kSignatureBytes = 8;
// Highest sample precision accepted; CheckComponents rejects wider components.
constexpr OPJ_UINT32 kMaxPrecision = 16;
// PixelByte's answer for a component that fills no byte of the pixel.
constexpr int kNoByte = -1;

// Deleters that free each handle through OpenJPEG on every exit, including the throws from
// DecodingFailed.
struct TCodecFree {
  void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct TStreamFree {
  void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct TImageFree {
  void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using TCodec = std::unique_ptr<opj_codec_t, TCodecFree>;
using TCodecStream = std::unique_ptr<opj_stream_t, TStreamFree>;
using TImage = std::unique_ptr<opj_image_t, TImageFree>;

// The bytes the codec reads, and how far it has read.
struct TSource {
  std::string_view bytes;
  // Offset of the next byte the codec reads. LoadFromStream also moves the caller's stream this
  // far past its start.
  size_t position = 0;
};

// Copies up to count bytes. Once nothing is left it returns (OPJ_SIZE_T)-1, which the codec takes
// as end of data.
OPJ_SIZE_T ReadSource(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* source = static_cast<TSource*>(user);
  const size_t left = source->bytes.size() - source->position;
  if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
  const size_t n = std::min<size_t>(count, left);
  std::memcpy(buffer, source->bytes.data() + source->position, n);
  source->position += n;
  return n;
}

// Clamps a skip to the bytes available on either side and returns the distance actually moved. At
// position 10 of 16 bytes, a skip of 20 moves 6 and a skip of -30 moves -10.
OPJ_OFF_T SkipSource(OPJ_OFF_T count, void* user) {
  auto* source = static_cast<TSource*>(user);
  const auto left = static_cast<OPJ_OFF_T>(source->bytes.size() - source->position);
  const OPJ_OFF_T moved = std::clamp<OPJ_OFF_T>(count, -static_cast<OPJ_OFF_T>(source->position), left);
  source->position = static_cast<size_t>(static_cast<OPJ_OFF_T>(source->position) + moved);
  return moved;
}

// Seeking exactly to the end is allowed. A position before the start or beyond the end fails
// without moving.
OPJ_BOOL SeekSource(OPJ_OFF_T position, void* user) {
  auto* source = static_cast<TSource*>(user);
  if (position < 0 || static_cast<uint64_t>(position) > source->bytes.size()) return OPJ_FALSE;
  source->position = static_cast<size_t>(position);
  return OPJ_TRUE;
}

// Drops the codec's messages; failures show up only as return values.
void Quiet(const char*, void*) {}

[[noreturn]] void DecodingFailed() { throw EJpeg2000Error("JPEG 2000 image decoding failed"); }

OPJ_CODEC_FORMAT CodecOf(std::string_view bytes) {
  // Either prefix needs at least kSignatureBytes of data, so a shorter buffer is an unknown type.
  auto startsWith = [&](std::span<const uint8_t> prefix) {
    return bytes.size() >= kSignatureBytes && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                         [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
  };
  if (startsWith(kJp2Signature)) return OPJ_CODEC_JP2;
  if (startsWith(kCodestreamStart)) return OPJ_CODEC_J2K;
  throw EJpeg2000Error("Unknown JPEG 2000 file type");
}

TCodecStream OpenSource(TSource& source) {
  // OPJ_TRUE makes this an input stream.
  TCodecStream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
  if (!stream) DecodingFailed();
  // No free function is given, so the stream only points at source, and source must outlive it.
  opj_stream_set_user_data(stream.get(), &source, nullptr);
  opj_stream_set_user_data_length(stream.get(), source.bytes.size());
  opj_stream_set_read_function(stream.get(), ReadSource);
  opj_stream_set_skip_function(stream.get(), SkipSource);
  opj_stream_set_seek_function(stream.get(), SeekSource);
  return stream;
}

bool SizeFits(int64_t width, int64_t height) {
  return width > 0 && height > 0 && limits::ImageSizeFits(width, height);
}

// The pixel byte a component fills, by its role in the image's colour space.
int PixelByte(const opj_image_t& image, OPJ_UINT32 index, int used) {
  // An alpha component always goes to byte 3. Under sRGB the first three components fill bytes 2,
  // 1 and 0, and grey fills byte 0 only. Other spaces are reversed across the used bytes: with 4
  // used, component 0 goes to byte 3.
  if (image.comps[index].alpha) return 3;
  switch (image.color_space) {
    case OPJ_CLRSPC_SRGB: return index < 3 ? 2 - static_cast<int>(index) : 3;
    case OPJ_CLRSPC_GRAY: return index == 0 ? 0 : kNoByte;
    case OPJ_CLRSPC_SYCC: return index < 3 ? 2 - static_cast<int>(index) : kNoByte;
    default: return used - static_cast<int>(index) - 1;
  }
}

// Copies one component into one byte of every pixel. It scales samples to 8 bits and stretches
// subsampled components over their dx × dy blocks.
class TComponentWriter {
 public:
  TComponentWriter(TJpeg2000Bitmap& bitmap, const opj_image_comp_t& component, int byte)
      : bitmap_(bitmap), c_(component), byte_(byte) {
    // Signed samples are raised by half their range, so for 8-bit signed data -128 becomes 0.
    offset_ = c_.sgnd ? int64_t{1} << (c_.prec - 1) : 0;
    maximum_ = (int64_t{1} << c_.prec) - 1;
    // Scaling applies only when samples are not kept raw and are not already 8 bits wide.
    scaled_ = !bitmap.RawSamples && c_.prec != 8;
  }

  void Write() {
    const int64_t dx = std::max<OPJ_UINT32>(c_.dx, 1), dy = std::max<OPJ_UINT32>(c_.dy, 1);
    // Each source row fills the first image row of its block. The remaining rows of the block are
    // then copied from it across the whole width.
    for (int64_t i = 0; i < c_.h && i * dy < bitmap_.Height; ++i) {
      for (int64_t j = 0; j < c_.w && j * dx < bitmap_.Width; ++j) {
        // Each sample fills dx columns, cut off at the right edge.
        const uint8_t value = Scaled(c_.data[i * c_.w + j]);
        for (int64_t x = j * dx; x < std::min<int64_t>(bitmap_.Width, (j + 1) * dx); ++x) Put(x, i * dy, value);
      }
      for (int64_t y = i * dy + 1; y < std::min<int64_t>(bitmap_.Height, (i + 1) * dy); ++y)
        for (int64_t x = 0; x < bitmap_.Width; ++x) Put(x, y, Get(x, i * dy));
    }
  }

 private:
  uint8_t Scaled(OPJ_INT32 sample) const {
    // A 12-bit sample of 4095 scales to 4095×255/4095 = 255, and 2048 to 127. Unscaled values
    // above 255 are capped at 255.
    const int64_t v = std::clamp<int64_t>(int64_t{sample} + offset_, 0, maximum_);
    return static_cast<uint8_t>(scaled_ ? v * 255 / maximum_ : std::min<int64_t>(v, 255));
  }
  size_t At(int64_t x, int64_t y) const {
    // Pixel byte index: rows of Width pixels with BytesPerPixel bytes each, plus this component's
    // byte.
    return static_cast<size_t>((y * bitmap_.Width + x) * bitmap_.BytesPerPixel + byte_);
  }
  void Put(int64_t x, int64_t y, uint8_t v) { bitmap_.Pixels[At(x, y)] = v; }
  uint8_t Get(int64_t x, int64_t y) const { return bitmap_.Pixels[At(x, y)]; }

  TJpeg2000Bitmap& bitmap_;
  const opj_image_comp_t& c_;
  int byte_;
  int64_t offset_ = 0;
  int64_t maximum_ = 0;
  bool scaled_ = false;
};

// Rounds to the nearest integer before clamping to 0..255.
uint8_t ClampByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Converts in place. Y is read from byte 2 and Cb, Cr from bytes 1 and 0, as PixelByte placed
// them, and R, G, B are written back to bytes 2, 1 and 0.
void SyccToRgb(TJpeg2000Bitmap& bitmap) {
  for (size_t at = 0; at + 2 < bitmap.Pixels.size(); at += static_cast<size_t>(bitmap.BytesPerPixel)) {
    uint8_t* p = bitmap.Pixels.data() + at;
    // Chroma is centred on 128, so Y 100 with Cb and Cr of 128 gives grey 100 in all three
    // channels.
    const double y = p[2], cb = p[1] - 128.0, cr = p[0] - 128.0;
    p[2] = ClampByte(y + 1.402 * cr);
    p[1] = ClampByte(y - 0.34414 * cb - 0.71414 * cr);
    p[0] = ClampByte(y + 1.772 * cb);
  }
}

// Runs after decoding, because component data is filled only then, and only over the components
// the bitmap uses.
void CheckComponents(const opj_image_t& image, OPJ_UINT32 used) {
  for (OPJ_UINT32 i = 0; i < used; ++i) {
    const opj_image_comp_t& c = image.comps[i];
    // Samples wider than 16 bits, or of no width, have no meaning here and
    // would overflow the scaling.
    if (c.prec == 0 || c.prec > kMaxPrecision || !c.data || !SizeFits(c.w, c.h)) DecodingFailed();
  }
}

}  // namespace

void TJpeg2000Bitmap::LoadFromStream(TStream& stream) {
  const int64_t start = stream.GetPosition();
  const int64_t rest = stream.GetSize() - start;
  // Refuses input larger than the decode cap before allocating a copy of it.
  if (rest < 0 || static_cast<uint64_t>(rest) > limits::kDecodeCap) DecodingFailed();
  std::string bytes(static_cast<size_t>(rest), '\0');
  // A short read shrinks the buffer to what arrived; a negative result counts as zero.
  bytes.resize(static_cast<size_t>(std::max(0, stream.Read(bytes.data(), static_cast<int32_t>(rest)))));
  // The position returns to the start for now. TPutBack later moves it just past the bytes the
  // codec read, whether decoding returns or throws.
  stream.SetPosition(start);
  const OPJ_CODEC_FORMAT format = CodecOf(bytes);

  TSource source{bytes};
  struct TPutBack {
    TStream& stream;
    int64_t start;
    const TSource& source;
    ~TPutBack() { stream.SetPosition(start + static_cast<int64_t>(source.position)); }
  } putBack{stream, start, source};

  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  // ISO 32000-1 7.4.9: a picture's own colour space overrides the file's.
  if (RawSamples) parameters.flags |= OPJ_DPARAMETERS_IGNORE_PCLR_CMAP_CDEF_FLAG;
  TCodec codec(opj_create_decompress(format));
  if (!codec) DecodingFailed();
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_error_handler(codec.get(), Quiet, nullptr);
  if (!opj_setup_decoder(codec.get(), &parameters)) DecodingFailed();
  TCodecStream input = OpenSource(source);
  opj_image_t* header = nullptr;
  // The header image is wrapped before the result is checked, so it is freed on either outcome.
  const bool readHeader = opj_read_header(input.get(), codec.get(), &header);
  TImage image(header);
  if (!readHeader || !image || image->numcomps == 0) DecodingFailed();
  // The size is computed in 64 bits from the image area, so the subtractions cannot wrap.
  const int64_t width = int64_t{image->x1} - image->x0, height = int64_t{image->y1} - image->y0;
  if (!SizeFits(width, height)) DecodingFailed();
  // The total sample count is checked for overflow and against a budget tied to the input size
  // before the costly decode.
  const auto samples = CheckedMul(static_cast<uint64_t>(width * height), uint64_t{image->numcomps});
  if (!samples || *samples > limits::JpxSampleBudget(bytes.size())) DecodingFailed();
  if (!opj_decode(codec.get(), input.get(), image.get()) || !opj_end_decompress(codec.get(), input.get()))
    DecodingFailed();

  const OPJ_UINT32 count = image->numcomps;
  // Three or four components are kept. Any other count uses only the first component, as grey: two
  // components give BytesPerPixel 1.
  const OPJ_UINT32 used = count == 3 || count == 4 ? count : 1;
  CheckComponents(*image, used);
  Width = static_cast<int>(width);
  Height = static_cast<int>(height);
  BytesPerPixel = static_cast<int>(used);
  // Zero-filled, so any byte that no component writes stays 0.
  Pixels.assign(static_cast<size_t>(width * height * used), 0);
  for (OPJ_UINT32 i = 0; i < used; ++i) {
    const int byte = PixelByte(*image, i, static_cast<int>(used));
    // Components whose byte falls outside the pixel are skipped.
    if (byte >= 0 && byte < BytesPerPixel) TComponentWriter(*this, image->comps[i], byte).Write();
  }
  // Runs only after all components are in place, since each pixel's conversion needs all three.
  if (image->color_space == OPJ_CLRSPC_SYCC && used >= 3) SyccToRgb(*this);
}

namespace {

constexpr int kResolutions = 6;

// The bytes the encoder writes, seeking back to fill in box lengths.
struct TSink {
  std::string bytes;
  size_t position = 0;
};

// Grows the buffer when a write goes past its end. A write after a seek back overwrites in place.
OPJ_SIZE_T WriteSink(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* sink = static_cast<TSink*>(user);
  if (sink->bytes.size() < sink->position + count) sink->bytes.resize(sink->position + count);
  std::memcpy(sink->bytes.data() + sink->position, buffer, count);
  sink->position += count;
  return count;
}

// Refuses to move before the start. A forward skip may pass the end; the next write's resize then
// fills the gap with zero bytes.
OPJ_OFF_T SkipSink(OPJ_OFF_T count, void* user) {
  auto* sink = static_cast<TSink*>(user);
  if (count < 0 && static_cast<size_t>(-count) > sink->position) return -1;
  sink->position = static_cast<size_t>(static_cast<OPJ_OFF_T>(sink->position) + count);
  return count;
}

OPJ_BOOL SeekSink(OPJ_OFF_T position, void* user) {
  if (position < 0) return OPJ_FALSE;
  static_cast<TSink*>(user)->position = static_cast<size_t>(position);
  return OPJ_TRUE;
}

[[noreturn]] void EncodingFailed() { throw EJpeg2000Error("JPEG 2000 image encoding failed"); }

// The compression ratio of a lossy layer: larger as the quality falls.
float LayerRate(int width, int height, int components, int quality) {
  // For a 100×100 RGB image at quality 80: samples is 30000 and q is 35. The denominator is
  // 30000×100/1225 + 550 + 284 ≈ 3283, so the ratio is about 9.1.
  const double samples = double(width) * height * components;
  const double q = 115.0 - std::clamp(quality, 1, 100);
  return static_cast<float>(samples / (samples * 100 / (q * q) + 550 + 142 * (components - 1)));
}

// The codec needs the smallest resolution to keep a pixel in each direction.
int ResolutionsFor(int width, int height) {
  // For a 20×40 image, 20 shifted right by 1 to 4 stays positive and by 5 gives 0, so the loop
  // stops at 5. Larger images stop at kResolutions.
  int resolutions = 1;
  while (resolutions < kResolutions && std::min(width, height) >> resolutions > 0) ++resolutions;
  return resolutions;
}

}  // namespace

void TJpeg2000Bitmap::SaveToStream(TStream& stream) const {
  // Always three or four components; grey is written as three equal colour components.
  const int n = BytesPerPixel == 4 ? 4 : 3;
  // Checks that the buffer holds every pixel before any of it is read.
  if (Width <= 0 || Height <= 0 || Pixels.size() < size_t(Width) * size_t(Height) * size_t(BytesPerPixel))
    throw EJpeg2000Error("Failed to create JPEG 2000 image struct for saving");
  std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(n));
  for (opj_image_cmptparm_t& p : parameters) {
    p.dx = p.dy = 1;
    p.w = static_cast<OPJ_UINT32>(Width);
    p.h = static_cast<OPJ_UINT32>(Height);
    p.prec = 8;
    p.sgnd = 0;
  }
  TImage image(opj_image_create(static_cast<OPJ_UINT32>(n), parameters.data(), OPJ_CLRSPC_SRGB));
  if (!image) throw EJpeg2000Error("Failed to create JPEG 2000 image struct for saving");
  image->x1 = static_cast<OPJ_UINT32>(Width);
  image->y1 = static_cast<OPJ_UINT32>(Height);
  // Marks the fourth component as alpha so the file records it as opacity.
  if (n == 4) image->comps[3].alpha = 1;
  // Components red, green, blue, opacity from bytes 2, 1, 0, 3; grey fills all three.
  const size_t count = size_t(Width) * size_t(Height);
  for (int c = 0; c < n; ++c) {
    const size_t byte = BytesPerPixel == 1 ? 0 : c == 3 ? 3 : static_cast<size_t>(2 - c);
    for (size_t i = 0; i < count; ++i) image->comps[c].data[i] = Pixels[i * size_t(BytesPerPixel) + byte];
  }

  opj_cparameters_t settings;
  opj_set_default_encoder_parameters(&settings);
  settings.tcp_numlayers = 1;
  // Rate-based allocation, so tcp_rates[0] sets the single layer's compression ratio; a rate of 0
  // keeps it lossless.
  settings.cp_disto_alloc = 1;
  settings.numresolution = ResolutionsFor(Width, Height);
  // Only the reversible wavelet gives every sample back.
  settings.irreversible = Lossless ? 0 : 1;
  settings.tcp_rates[0] = Lossless ? 0 : LayerRate(Width, Height, n, Quality);
  TCodec codec(opj_create_compress(OPJ_CODEC_JP2));
  if (!codec) EncodingFailed();
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_error_handler(codec.get(), Quiet, nullptr);
  if (!opj_setup_encoder(codec.get(), &settings, image.get())) EncodingFailed();
  TSink sink;
  // OPJ_FALSE makes this an output stream.
  TCodecStream output(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
  if (!output) EncodingFailed();
  opj_stream_set_user_data(output.get(), &sink, nullptr);
  opj_stream_set_write_function(output.get(), WriteSink);
  opj_stream_set_skip_function(output.get(), SkipSink);
  opj_stream_set_seek_function(output.get(), SeekSink);
  if (!opj_start_compress(codec.get(), image.get(), output.get()) || !opj_encode(codec.get(), output.get()) ||
      !opj_end_compress(codec.get(), output.get()))
    EncodingFailed();
  // The file is written in one call after encoding succeeds, so a failure leaves the target stream
  // untouched.
  stream.Write(sink.bytes.data(), static_cast<int32_t>(sink.bytes.size()));
}

}  // namespace orv::pdx
