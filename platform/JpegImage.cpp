/*
 * Encodes bitmaps to JPEG and decodes JPEG data through libjpeg, reading from memory and writing
 * to memory. TJPEGImage keeps the file bytes together with the picture's size. Each codec phase
 * (header, output size, decompression, compression) is its own setjmp function that returns false
 * on failure, and the caller raises EDecodeError with the codec's message or rethrows an exception
 * kept from the progress event. Decoding reads the header, checks the size against the image
 * limits, applies the options and reads scanlines into a buffer. Encoding writes into a buffer
 * allocated up front at the worst-case size.
 */
#include "JpegImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <jpeglib.h>

#include "Bitmap.h"
#include "Limits.h"

// libjpeg reports errors by calling error_exit, which must not return. Each
// codec call runs in a function that only holds plain data, after a setjmp
// that error_exit jumps back to; the caller turns the failure into an
// exception once it is back in C++ frames, where the RAII handles free the
// codec state.
namespace orv {
namespace {

struct TJpegErrorTrap {
  jpeg_error_mgr manager;  // first, so the codec's err pointer leads here
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// The message is formatted into the trap before the jump, so RaiseCodecError can report it.
void TrapExit(j_common_ptr info) {
  auto* trap = reinterpret_cast<TJpegErrorTrap*>(info->err);
  (*info->err->format_message)(info, trap->message);
  std::longjmp(trap->jump, 1);
}

// Warnings (such as data that ends early) are not printed; the codec goes on.
void IgnoreMessage(j_common_ptr) {}

// The defaults come from jpeg_std_error, and the exit and message handlers are replaced
// afterwards. The cleared message lets a failure without text report "JPEG error".
void InstallTrap(TJpegErrorTrap& trap, jpeg_error_mgr*& err) {
  err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = TrapExit;
  trap.manager.output_message = IgnoreMessage;
  trap.message[0] = '\0';
}

// The caller's progress event, reached from the codec's monitor. An
// exception must not unwind through the codec's C frames: it is kept, and
// the decode leaves through the error trap's jump.
struct TJpegProgressHook {
  jpeg_progress_mgr manager{};  // first, so the codec's progress pointer leads here
  const TJpegProgressEvent* event = nullptr;
  std::jmp_buf* jump = nullptr;
  std::exception_ptr failure;
};

// Catches anything the event throws, so nothing propagates into the codec's frames.
bool RaiseProgress(TJpegProgressHook& hook) noexcept {
  const jpeg_progress_mgr& m = hook.manager;
  try {
    (*hook.event)({m.pass_counter, m.pass_limit, m.completed_passes, m.total_passes});
    return true;
  } catch (...) {
    hook.failure = std::current_exception();
    return false;
  }
}

// The jump lands in Decompress's setjmp, so Decompress returns false and RaiseDecodeFailure
// rethrows the kept exception.
void ReportProgress(j_common_ptr info) {
  auto* hook = reinterpret_cast<TJpegProgressHook*>(info->progress);
  if (!RaiseProgress(*hook)) std::longjmp(*hook->jump, 1);
}

struct TJpegDecompressor {
  TJpegErrorTrap trap;
  TJpegProgressHook progress;
  jpeg_decompress_struct info{};
  // The err pointer is set before ReadHeader creates the codec, so errors during creation are
  // already trapped.
  TJpegDecompressor() { InstallTrap(trap, info.err); }
  ~TJpegDecompressor() { jpeg_destroy_decompress(&info); }
  TJpegDecompressor(const TJpegDecompressor&) = delete;
  TJpegDecompressor& operator=(const TJpegDecompressor&) = delete;
};

// The output buffer starts at the largest size a baseline file of the image
// can reach, so the codec never has to grow it: a grown buffer would be
// lost if an error followed.
struct TJpegCompressor {
  TJpegErrorTrap trap;
  jpeg_compress_struct info{};
  // jpeg_mem_dest may swap result for a buffer of its own; the destructor frees that one too when
  // it differs from initial.
  unsigned char* initial = nullptr;
  unsigned char* result = nullptr;
  unsigned long resultSize = 0;
  TJpegCompressor() { InstallTrap(trap, info.err); }
  ~TJpegCompressor() {
    jpeg_destroy_compress(&info);
    if (result != initial) std::free(result);
    std::free(initial);
  }
  TJpegCompressor(const TJpegCompressor&) = delete;
  TJpegCompressor& operator=(const TJpegCompressor&) = delete;
};

[[noreturn]] void RaiseCodecError(const TJpegErrorTrap& trap) {
  throw EDecodeError(trap.message[0] != '\0' ? trap.message : "JPEG error");
}

// An exception kept from the progress event takes precedence, because the jump then came from
// ReportProgress.
[[noreturn]] void RaiseDecodeFailure(const TJpegDecompressor& codec) {
  if (codec.progress.failure) std::rethrow_exception(codec.progress.failure);
  RaiseCodecError(codec.trap);
}

bool ReadHeader(TJpegDecompressor& codec, std::span<const uint8_t> data) {
  // A jump from TrapExit makes setjmp return nonzero, so the function returns false.
  if (setjmp(codec.trap.jump)) return false;
  jpeg_create_decompress(&codec.info);
  jpeg_mem_src(&codec.info, data.data(), static_cast<unsigned long>(data.size()));
  // TRUE requires an image, so a file that holds only tables fails.
  jpeg_read_header(&codec.info, TRUE);
  return true;
}

// Checked after the header and before any output buffer is sized.
void CheckSize(unsigned width, unsigned height) {
  if (!limits::ImageSizeFits(width, height)) throw EDecodeError("JPEG image too large");
}

// CMYK and YCCK files decode to CMYK, single-component files to grey, and all others to RGB.
void ChooseOutputSpace(jpeg_decompress_struct& info) {
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
    info.out_color_space = JCS_CMYK;
  else if (info.num_components == 1)
    info.out_color_space = JCS_GRAYSCALE;
  else
    info.out_color_space = JCS_RGB;
}

void ApplyOptions(jpeg_decompress_struct& info, const TJpegDecodeOptions& options) {
  ChooseOutputSpace(info);
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(options.ScaleDenominator);
  info.do_block_smoothing = options.BlockSmoothing ? TRUE : FALSE;
  // Only RGB output turns grey; CMYK output stays CMYK.
  if (options.Grayscale && info.out_color_space == JCS_RGB) info.out_color_space = JCS_GRAYSCALE;
  // For example, grey output with GreyColors 0 and Colors 16 is quantised to 16 colours.
  const bool grey = info.out_color_space == JCS_GRAYSCALE && options.GreyColors > 0;
  if (const int colors = grey ? options.GreyColors : options.Colors; colors > 0) {
    info.quantize_colors = TRUE;
    info.desired_number_of_colors = colors;
  }
  // Faster integer DCT, one-pass quantising and ordered dithering.
  if (options.Fast) {
    info.dct_method = JDCT_IFAST;
    info.two_pass_quantize = FALSE;
    info.dither_mode = JDITHER_ORDERED;
  }
}

bool CalcOutputSize(TJpegDecompressor& codec, const TJpegDecodeOptions& options) {
  if (setjmp(codec.trap.jump)) return false;
  // The same options as Decompress, so the size reported matches a decode with those options.
  ApplyOptions(codec.info, options);
  jpeg_calc_output_dimensions(&codec.info);
  return true;
}

void InstallProgress(TJpegDecompressor& codec, const TJpegDecodeOptions& options) {
  // Without an event, info.progress stays unset and no monitor runs.
  if (!options.OnProgress) return;
  codec.progress.manager.progress_monitor = ReportProgress;
  codec.progress.event = &options.OnProgress;
  codec.progress.jump = &codec.trap.jump;
  codec.info.progress = &codec.progress.manager;
}

// Only the RGB quantiser maps onto a given map; the codec checks its size
// when the pass starts.
void UseColorMap(jpeg_decompress_struct& info, const std::vector<TColor>& colors) {
  if (!info.quantize_colors || info.out_color_space != JCS_RGB || colors.empty()) return;
  // Allocated in the codec's image pool, so the codec frees it. Channel c takes byte c of the
  // colour, so red comes from the low byte.
  info.colormap = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                            static_cast<JDIMENSION>(colors.size()), 3);
  info.actual_number_of_colors = static_cast<int>(colors.size());
  for (size_t i = 0; i < colors.size(); ++i)
    for (int c = 0; c < 3; ++c) info.colormap[c][i] = static_cast<JSAMPLE>(colors[i] >> (8 * c));
}

void TakeColorMap(const jpeg_decompress_struct& info, TJpegSamples& samples) {
  if (!info.quantize_colors || !info.colormap) return;
  const int last = info.out_color_components - 1;
  for (int i = 0; i < info.actual_number_of_colors; ++i) {
    // A grey map has one component, so min repeats it in all three channels; a map value of 128
    // gives 0x808080.
    const auto channel = [&](int c) { return static_cast<TColor>(info.colormap[std::min(c, last)][i]); };
    samples.ColorMap.push_back(channel(0) | channel(1) << 8 | channel(2) << 16);
  }
}

bool Decompress(TJpegDecompressor& codec, TJpegSamples& samples, const TJpegDecodeOptions& options) {
  jpeg_decompress_struct& info = codec.info;
  if (setjmp(codec.trap.jump)) return false;
  ApplyOptions(info, options);
  UseColorMap(info, options.ColorMap);
  InstallProgress(codec, options);
  jpeg_start_decompress(&info);
  // Output sizes are read only after jpeg_start_decompress, which fixes them.
  samples.Width = static_cast<int>(info.output_width);
  samples.Height = static_cast<int>(info.output_height);
  samples.Components = info.output_components;
  samples.AdobeMarker = info.saw_Adobe_marker;
  TakeColorMap(info, samples);
  // When quantising, output_components is 1 and each byte is a colour map index.
  const size_t rowBytes = size_t{info.output_width} * static_cast<size_t>(info.output_components);
  // Left unset: the codec writes every row it reads.
  samples.Bytes.resize(rowBytes * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = samples.Bytes.data() + rowBytes * info.output_scanline;
    // The loop stops at the first call that returns no row.
    if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
  }
  // Rows of data that ends early are zero; the codec warns and goes on.
  std::fill(samples.Bytes.begin() + static_cast<ptrdiff_t>(rowBytes * info.output_scanline), samples.Bytes.end(), 0);
  // Reached only once every row is filled, either by the codec or as zeros.
  jpeg_finish_decompress(&info);
  return true;
}

void ConvertRow(const TJpegSamples& samples, const uint8_t* in, uint8_t* out) {
  // Writes each pixel as three bytes in blue, green, red order, the 24-bit bitmap layout.
  for (int x = 0; x < samples.Width; ++x, out += 3) {
    unsigned r, g, b;
    if (samples.Components == 1) {
      r = g = b = in[x];
    } else if (samples.Components == 4) {
      // Adobe writes CMYK inverted; others store ink amounts.
      const uint8_t* p = in + 4 * x;
      unsigned c = p[0], m = p[1], y = p[2], k = p[3];
      if (!samples.AdobeMarker) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
      r = c * k / 255, g = m * k / 255, b = y * k / 255;
    } else {
      const uint8_t* p = in + 3 * x;
      r = p[0], g = p[1], b = p[2];
    }
    out[0] = static_cast<uint8_t>(b);
    out[1] = static_cast<uint8_t>(g);
    out[2] = static_cast<uint8_t>(r);
  }
}

bool Compress(TJpegCompressor& codec, const TBitmap& bitmap, int quality, bool grayscale) {
  jpeg_compress_struct& info = codec.info;
  if (setjmp(codec.trap.jump)) return false;
  // The codec is created inside the trap, so a creation failure also returns false.
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &codec.result, &codec.resultSize);
  info.image_width = static_cast<JDIMENSION>(bitmap.Width());
  info.image_height = static_cast<JDIMENSION>(bitmap.Height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Defaults are set after in_color_space, because they depend on it; the colour space and quality
  // override them afterwards.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (grayscale) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
  jpeg_start_compress(&info, TRUE);
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                             info.image_width * 3, 1);
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      TColor color = bitmap.Pixel(x, y);
      // The low byte of TColor is red and becomes the first RGB sample.
      row[0][3 * x] = static_cast<JSAMPLE>(color & 0xFF);
      row[0][3 * x + 1] = static_cast<JSAMPLE>(color >> 8 & 0xFF);
      row[0][3 * x + 2] = static_cast<JSAMPLE>(color >> 16 & 0xFF);
    }
    jpeg_write_scanlines(&info, row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

// Worst case of a baseline file: six bytes per pixel of the image padded to
// whole 16 × 16 blocks, plus the markers.
size_t OutputBound(const TBitmap& bitmap) {
  // The width is rounded up to a whole 16: 17 becomes 32.
  size_t width = (static_cast<size_t>(bitmap.Width()) + 15) / 16 * 16;
  size_t height = (static_cast<size_t>(bitmap.Height()) + 15) / 16 * 16;
  // For example, 100 × 100 pads to 112 × 112, giving 112·112·6 + 2048 = 77312 bytes.
  return width * height * 6 + 2048;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality, bool grayscale) {
  if (bitmap.Empty()) throw EDecodeError("Cannot compress an empty image");
  TJpegCompressor codec;
  // The size is set before jpeg_mem_dest so the codec writes into this buffer; once compression
  // finishes, it holds the bytes written.
  codec.resultSize = static_cast<unsigned long>(OutputBound(bitmap));
  codec.initial = codec.result = static_cast<unsigned char*>(std::malloc(codec.resultSize));
  if (codec.initial == nullptr) throw EDecodeError("Out of memory for the JPEG image");
  if (!Compress(codec, bitmap, std::clamp(quality, 1, 100), grayscale)) RaiseCodecError(codec.trap);
  // The bytes are copied out, and the codec's destructor frees the buffer.
  return std::vector<uint8_t>(codec.result, codec.result + codec.resultSize);
}

TJpegSamples DecodeJpegSamples(std::span<const uint8_t> data, const TJpegDecodeOptions& options) {
  TJpegDecompressor codec;
  if (!ReadHeader(codec, data)) RaiseCodecError(codec.trap);
  CheckSize(codec.info.image_width, codec.info.image_height);
  TJpegSamples samples;
  // Only this phase has a progress monitor, so only it checks for a kept exception.
  if (!Decompress(codec, samples, options)) RaiseDecodeFailure(codec);
  return samples;
}

TJpegHeader ReadJpegHeader(std::span<const uint8_t> data) {
  TJpegDecompressor codec;
  if (!ReadHeader(codec, data)) RaiseCodecError(codec.trap);
  CheckSize(codec.info.image_width, codec.info.image_height);
  // These are the stored image's dimensions, not the scaled output.
  return {static_cast<int>(codec.info.image_width), static_cast<int>(codec.info.image_height),
          codec.info.num_components};
}

void JpegOutputSize(std::span<const uint8_t> data, const TJpegDecodeOptions& options, int& width, int& height) {
  TJpegDecompressor codec;
  if (!ReadHeader(codec, data) || !CalcOutputSize(codec, options)) RaiseCodecError(codec.trap);
  width = static_cast<int>(codec.info.output_width);
  height = static_cast<int>(codec.info.output_height);
}

std::unique_ptr<TBitmap> DecodeJpeg(std::span<const uint8_t> data) {
  // Decodes with the default options, then converts each sample row into the bitmap's row.
  const TJpegSamples samples = DecodeJpegSamples(data);
  auto bitmap = std::make_unique<TBitmap>(samples.Width, samples.Height, TPixelFormat::pf24bit, TBitmapFill::Unset);
  const size_t rowBytes = size_t(samples.Width) * size_t(samples.Components);
  for (int y = 0; y < samples.Height; ++y)
    ConvertRow(samples, samples.Bytes.data() + rowBytes * size_t(y), bitmap->ScanLine(y).data());
  return bitmap;
}

void TJPEGImage::SetCompressionQuality(int quality) { quality_ = std::clamp(quality, 1, 100); }

void TJPEGImage::Assign(const TBitmap& bitmap) {
  // Encodes at the current quality; changing the quality later does not re-encode data already
  // held.
  data_ = EncodeJpeg(bitmap, quality_);
  width_ = bitmap.Width();
  height_ = bitmap.Height();
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const { return std::make_unique<TJPEGImage>(*this); }

std::unique_ptr<TBitmap> TJPEGImage::Rasterize() const { return DecodeJpeg(data_); }

void TJPEGImage::LoadFromBytes(std::span<const uint8_t> bytes) {
  // The header is checked before data_ changes, so bad data raises and leaves the image as it was.
  const TJpegHeader header = ReadJpegHeader(bytes);
  data_.assign(bytes.begin(), bytes.end());
  width_ = header.Width;
  height_ = header.Height;
}

}  // namespace orv
