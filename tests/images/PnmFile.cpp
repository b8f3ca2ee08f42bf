/*
 * Reads a binary P5 or P6 file whose maximum sample value is 255, returning an empty result for
 * any other header or for a short read.
 */
#include "PnmFile.h"

#include <fstream>

namespace orvtest {

PnmFile ReadPnm(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  file >> magic >> width >> height >> maxValue;
  // Consumes the single whitespace byte that ends the header, so the samples start at the next
  // byte.
  file.get();
  const int channels = magic == "P5" ? 1 : magic == "P6" ? 3 : 0;
  if (channels == 0 || maxValue != 255 || width <= 0 || height <= 0) return {};
  std::string samples(static_cast<size_t>(width) * height * channels, '\0');
  if (!file.read(samples.data(), static_cast<std::streamsize>(samples.size()))) return {};
  return {width, height, channels, samples};
}

}  // namespace orvtest
