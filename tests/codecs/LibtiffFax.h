#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvtest {

// A one-bit picture (packed rows, 1 for black) written by libtiff into a
// one-strip file at path, as compression (COMPRESSION_CCITTFAX3 with its
// options, or COMPRESSION_CCITTFAX4) codes it: the strip as stored and
// libtiff's own reading of it.
struct TLibtiffFax {
  std::string raw;
  std::string decoded;
};

TLibtiffFax LibtiffFax(const std::filesystem::path& path, const std::string& rows, uint32_t width, uint32_t height,
                       uint16_t compression, uint32_t group3Options = 0);

}  // namespace orvtest
