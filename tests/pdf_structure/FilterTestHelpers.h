#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {
class TovStream;
class TMemoryStream;
}

namespace filtertest {

// An engine stream over a copy of bytes.
std::shared_ptr<orv::TovStream> MemorySource(std::string_view bytes);

// Resets the stream and reads it to its end (at most limit bytes).
std::string ReadAll(orv::TovStream& stream, size_t limit = size_t{1} << 30);

// Runs a Python 3 script with the arguments; answers its standard output.
std::string RunPython(std::string_view script, const std::vector<std::string>& arguments = {});

// zlib data of bytes (zlib's own compressor, for fixtures).
std::string Deflate(std::string_view bytes);

// Bytes from text of hexadecimal digit pairs ("78 9C ..."; blanks ignored).
std::string Hex(std::string_view digits);

// Codes of any width up to 24 bits packed most significant bit first; the
// last byte is padded with zero bits.
class TCodeWriter {
 public:
  void Put(int code, int width);
  std::string Bytes() const;

 private:
  std::string out_;
  uint32_t bits_ = 0;
  int count_ = 0;
};

// LZW codes written by hand, nine bits each.
std::string LzwCodes(std::initializer_list<int> codes);

}  // namespace filtertest

namespace filtertest {

// An engine stream that writes into a platform memory stream.
struct TSink {
  std::shared_ptr<orv::TMemoryStream> platform;
  std::shared_ptr<orv::TovStream> stream;
  std::string Bytes() const;
};
TSink MemorySink();

}  // namespace filtertest
