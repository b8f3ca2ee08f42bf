/*
 * Runs ImageMagick's convert as a subprocess to make reference pictures and to read their pixels
 * back. The pixels are then compared with a decoded TGpPixels one channel at a time.
 */
#include "PeerImages.h"

#include <cstdlib>

#include "Subprocess.h"
#include "TestPaths.h"

namespace orvtest {

std::string MakeWithConvert(const std::vector<std::string>& args, const std::filesystem::path& out,
                            const std::string& format) {
  std::vector<std::string> argv{"convert"};
  argv.insert(argv.end(), args.begin(), args.end());
  // When a format is given, convert gets FORMAT:OUT, so the output type does not depend on the
  // file's ending.
  argv.push_back(format.empty() ? out.string() : format + ":" + out.string());
  if (Run(argv).exitCode != 0) return {};
  return ReadFile(out);
}

std::vector<uint32_t> ConvertPixels(const std::filesystem::path& file) {
  // [0] reads only the first frame, and rgba:- writes raw 8-bit RGBA to standard output; any
  // trailing partial pixel is dropped by the loop bound.
  const std::string rgba = Run({"convert", file.string() + "[0]", "-depth", "8", "rgba:-"}).output;
  std::vector<uint32_t> pixels;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(rgba[i + k])); };
    pixels.push_back((byte(3) << 24) | (byte(0) << 16) | (byte(1) << 8) | byte(2));
  }
  return pixels;
}

int CountDifferentPixels(std::span<const uint32_t> expected, const orv::pdx::TGpPixels& actual, int tolerance) {
  // -1 reports a size mismatch, which no count of differences can equal.
  if (expected.size() != actual.Argb.size()) return -1;
  int different = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const uint32_t a = expected[i], b = actual.Argb[i];
    if ((a >> 24) == 0 && (b >> 24) == 0) continue;
    for (const int shift : {24, 16, 8, 0}) {
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) {
        ++different;
        break;
      }
    }
  }
  return different;
}

}  // namespace orvtest
