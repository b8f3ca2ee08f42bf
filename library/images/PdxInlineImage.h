#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Inline images of content streams: the header between "BI" and "ID" and
// the search for where the binary data ends.
namespace orv::pdx {

struct TPDFInlineImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerComponent = 0;
  std::string ColorSpace;   // PDF text, names expanded
  std::string Filter;       // a name or an array text, names expanded
  std::string DecodeParms;  // an array text
  std::string Decode;
  std::string Data;
  size_t DataStart = 0;  // 0-based offsets into the content text
  size_t DataEnd = 0;
  bool ImageMask = false;
};

std::string ReadInlineImageToken(std::string_view text, size_t& position);
// An abbreviated key, space or filter name made full; anything else unchanged.
std::string ExpandInlineImageName(std::string_view token);
// Reads from just after "BI"; true when "EI" was found and the record holds
// the data. The position only ever moves forward.
bool ParseInlineImage(std::string_view text, size_t& position, TPDFInlineImage& record);

}  // namespace orv::pdx
