// links: orv_pdf_structure
// Builds a filter chain from a stream dictionary given on the input's first
// line over the bytes that follow, then reads the decoded data twice, as the
// object parser's callers do, looking ahead and restarting. Failures the
// engine reports by exception are outcomes, not faults.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "MemoryStream.h"
#include "ovTypes.h"
#include "PDDictionary.h"
#include "PDFilterManager.h"
#include "PDLexer.h"
#include "PDParser.h"
#include "PDStream.h"
#include "Streams.h"

namespace {

constexpr size_t kMaxInput = 1 << 20;
constexpr size_t kMaxDictionary = 1024;
constexpr int kMaxDecoded = 1 << 20;

std::shared_ptr<orv::TovStream> MemoryWindow(std::string_view bytes) {
  return std::make_shared<orv::TovMemoryStream>(std::make_shared<orv::TMemoryStream>(bytes), 0,
                                                static_cast<int32_t>(bytes.size()), true);
}

void ReadDecoded(orv::TovStream& stream, int limit) {
  stream.Reset();
  for (int i = 0; i < limit; ++i) {
    int32_t c = stream.LookChar();
    if (stream.GetChar() != c || c < 0) break;
  }
  stream.GetPos();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t lineEnd = bytes.find('\n');
  if (lineEnd == std::string_view::npos || lineEnd > kMaxDictionary) return 0;
  orv::TovPDParser parser(nullptr, std::make_unique<orv::TovPDLexer>(MemoryWindow(bytes.substr(0, lineEnd))), false);
  std::unique_ptr<orv::TovPDBaseObject> object = parser.GetObject("", -1, -1);
  if (!object->IsDictionary()) return 0;
  std::unique_ptr<orv::TovPDDictionary> dictionary(static_cast<orv::TovPDDictionary*>(object.release()));
  std::unique_ptr<orv::TovPDStream> stream =
      orv::TovPDFilterManager::CreateStream(dictionary, MemoryWindow(bytes.substr(lineEnd + 1)));
  if (!stream) return 0;
  // Filters that cannot start (JBIG2 without its decoder) report it the
  // engine's way.
  try {
    ReadDecoded(*stream->GetStream(), kMaxDecoded);
    ReadDecoded(*stream->GetStream(), 4096);
  } catch (const orv::EPDFProcessor&) {
  }
  return 0;
}
