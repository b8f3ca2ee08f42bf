// Short files that announce large pictures, each decoded as the engine
// decodes it, with the seconds and the peak memory of the run. One file a
// process, so that the peak is its own:
//   bench_short_pictures png|jpeg FILE
//   bench_short_pictures png-budget   one row of data under RGBA of exactly
//                                     the sample budget, made here
//   bench_short_pictures jbig2 FILE   a kept fuzz input: a 0 byte, then the
//                                     segments of an embedded stream
// Fails when the run passes the bound its kind states below.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "ByteOrder.h"
#include "GpPngFormat.h"
#include "Limits.h"
#include "PdxFlate.h"
#include "PdxJBIG2.h"
#include "PdxJPEG.h"
#include "PdxPNG.h"
#include "Streams.h"

namespace {

struct TBound {
  double Seconds;
  long Megabytes;
};

// The PNG reader refuses pictures past the sample budget and repeats the
// white rows past the data, so a short file costs what its data fills.
constexpr TBound kPngBound{0.25, 64};
// The DCT picture is decoded whole, the codec filling the rows past the data:
// grey costs 2 bytes a pixel (its samples, then the 8-bit bitmap of 236
// levels), so the 216 million pixels of the kept file take 413 MiB. The
// pixel budget caps any file at 2^28 pixels, 7 bytes each for CMYK.
constexpr TBound kJpegBound{4.0, 450};
// Every symbol instance costs at least a few hundred pixels' work, so a
// stream whose coder places nothing, over and over, ends soon.
constexpr TBound kJbig2Bound{0.5, 64};

// A PNG of 16384 x 4096 RGBA pixels whose data holds its first row.
std::string BudgetPng() {
  constexpr uint32_t kWidth = 16384, kHeight = orv::limits::kMaxImagePixels / 4 / kWidth, kRgba = 4;
  std::string header;
  orv::PutBE32(header, kWidth);
  orv::PutBE32(header, kHeight);
  header += {8, 6, 0, 0, 0};  // 8 bits, RGBA, not interlaced
  std::string row(1 + kWidth * kRgba, '\x40');
  row[0] = 0;  // no filter
  std::string png(orv::pdx::kPngSignature);
  orv::pdx::PutPngChunk(png, "IHDR", header);
  orv::pdx::PutPngChunk(png, "IDAT", orv::pdx::DeflateString(row));
  orv::pdx::PutPngChunk(png, "IEND", "");
  return png;
}

std::string DecodePng(const std::string& bytes) {
  orv::TMemoryStream stream(bytes);
  orv::pdx::TPNGReader png;
  png.ReduceColorTo8Bit = png.ReduceAlphaTo8Bit = true;
  png.LoadFromStream(stream);
  return std::to_string(png.Width) + " x " + std::to_string(png.Height) + ", colour plane of " +
         std::to_string(png.ColorPlane.size()) + " bytes";
}

std::string DecodeJpeg(const std::string& bytes) {
  orv::pdx::TPDFJPEGImage jpeg;
  jpeg.LoadFromBytes(bytes);
  try {
    const orv::TBitmap& bitmap = jpeg.GetBitmap();
    return std::to_string(bitmap.Width()) + " x " + std::to_string(bitmap.Height()) + " bitmap";
  } catch (const std::exception& error) {
    return std::string("refused: ") + error.what();
  }
}

}  // namespace

std::string DecodeJbig2(const std::string& bytes) {
  orv::pdx::TPdxJBIG2Decoder decoder;
  try {
    return decoder.DecodeWithGlobals(bytes.substr(1), "") ? "decoded" : "not decoded";
  } catch (const std::exception& error) {
    return std::string("refused: ") + error.what();
  }
}

int main(int argc, char** argv) {
  const std::string_view kind = argc > 1 ? argv[1] : "";
  const bool made = kind == "png-budget" && argc == 2;
  if (!made && argc != 3) {
    std::fprintf(stderr, "usage: bench_short_pictures png|jpeg|jbig2 FILE | png-budget\n");
    return 2;
  }
  std::ifstream file(made ? "" : argv[2], std::ios::binary);
  const std::string bytes = made ? BudgetPng() : std::string{std::istreambuf_iterator<char>(file), {}};
  const bool png = kind == "png" || made;
  const auto start = std::chrono::steady_clock::now();
  const std::string result = png ? DecodePng(bytes) : kind == "jpeg" ? DecodeJpeg(bytes) : DecodeJbig2(bytes);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const long megabytes = usage.ru_maxrss / 1024;
  const TBound bound = png ? kPngBound : kind == "jpeg" ? kJpegBound : kJbig2Bound;
  std::printf("%s of %zu bytes: %s; %.3f s, peak %ld MB (bound %.2f s, %ld MB)\n", made ? argv[1] : argv[2],
              bytes.size(),
              result.c_str(), seconds, megabytes, bound.Seconds, bound.Megabytes);
  return seconds <= bound.Seconds && megabytes <= bound.Megabytes ? 0 : 1;
}
