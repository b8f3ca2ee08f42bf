#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace faxtest {

// A bilevel image: rows of (width + 7) / 8 bytes, most significant bit
// first, a 1 bit black, padding bits 0.
struct TBilevelImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bits;

  int32_t RowBytes() const { return (width + 7) / 8; }
};

enum class TPattern { Random, Text, White, Black, Checkerboard };

const char* PatternName(TPattern pattern);
TBilevelImage MakeImage(TPattern pattern, int32_t width, int32_t height);

// The one strip of a fax-coded TIFF that tiffcp wrote, as a PDF carries it:
// bytes in most-significant-bit-first order whatever the TIFF's fill order.
struct TFaxStrip {
  std::string data;
  bool twoDimensional = false;  // Group 3 with two-dimensional rows
  bool fillBits = false;        // Group 3 end-of-line codes end on a byte
};

// Runs "tiffcp -c <compression> [extra...]" over an uncompressed TIFF of the image.
TFaxStrip EncodeWithTiffcp(const TBilevelImage& image, const std::string& compression,
                           const std::vector<std::string>& extra = {});

// Clears the padding bits of every row (a decoder may set them).
std::string ClearPadding(std::string rows, int32_t width);

}  // namespace faxtest
