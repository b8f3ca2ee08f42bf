#pragma once

#include <filesystem>
#include <string>

namespace orvtest {

// A binary PGM (P5) or PPM (P6) file of 8-bit samples.
struct PnmFile {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::string samples;  // rows top down, channels interleaved
};

// Empty (width 0) when the file is not one.
PnmFile ReadPnm(const std::filesystem::path& path);

}  // namespace orvtest
