/*
 * Shared helpers for filter tests: in-memory source and sink streams over the engine's stream
 * types, reading a stream out whole, running inline Python scripts, zlib compression, hex parsing,
 * and packing codes of any width most significant bit first.
 */
#include "FilterTestHelpers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "MemoryStream.h"
#include "Streams.h"
#include "Subprocess.h"

namespace filtertest {

std::shared_ptr<orv::TovStream> MemorySource(std::string_view bytes) {
  auto platform = std::make_shared<orv::TMemoryStream>(bytes);
  return std::make_shared<orv::TovMemoryStream>(platform, 0, static_cast<int32_t>(bytes.size()), true);
}

TSink MemorySink() {
  auto platform = std::make_shared<orv::TMemoryStream>();
  // The sink keeps the platform stream so that Bytes can return what was written through the
  // engine stream.
  return {platform, std::make_shared<orv::TovMemoryStream>(platform, 0, 0, false)};
}

std::string TSink::Bytes() const { return platform->ToString(); }

std::string ReadAll(orv::TovStream& stream, size_t limit) {
  stream.Reset();
  std::string out;
  // Stops at limit bytes or at the first negative GetChar, whichever comes first.
  for (int32_t c; out.size() < limit && (c = stream.GetChar()) >= 0;) out.push_back(static_cast<char>(c));
  return out;
}

std::string RunPython(std::string_view script, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"python3", "-c", std::string(script)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  orvtest::RunResult result = orvtest::Run(argv);
  EXPECT_EQ(result.exitCode, 0) << "python3 failed";
  return result.output;
}

std::string Deflate(std::string_view bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
           static_cast<uLong>(bytes.size()));
  // compress stores the real compressed length in size, so the buffer is cut down to it.
  packed.resize(size);
  return packed;
}

std::string Hex(std::string_view digits) {
  std::string bytes;
  int high = -1;
  for (char c : digits) {
    if (c == ' ' || c == '\n') continue;
    // OR-ing with 0x20 makes letters case-insensitive, so "A" reads as 10. Only spaces and
    // newlines are skipped, and a final unpaired digit is dropped.
    int value = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + value));
      high = -1;
    }
  }
  return bytes;
}

void TCodeWriter::Put(int code, int width) {
  bits_ = (bits_ << width) | static_cast<uint32_t>(code);
  // Emits the top 8 pending bits each time at least 8 are waiting. The 9-bit code 256 emits 0x80
  // and leaves one zero bit pending.
  for (count_ += width; count_ >= 8; count_ -= 8) out_.push_back(static_cast<char>(bits_ >> (count_ - 8)));
}

std::string TCodeWriter::Bytes() const {
  if (count_ == 0) return out_;
  // A last partial byte is padded on the right with zero bits.
  return out_ + static_cast<char>(bits_ << (8 - count_));
}

std::string LzwCodes(std::initializer_list<int> codes) {
  TCodeWriter writer;
  for (int code : codes) writer.Put(code, 9);
  return writer.Bytes();
}

}  // namespace filtertest
