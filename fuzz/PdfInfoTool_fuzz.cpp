// links: orv_shell_helpers
// Feeds arbitrary bytes to the reader of the information tool's report and
// checks what the cutting may never do: invent text or give an empty line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "PdfInfoTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::string_view reply(reinterpret_cast<const char*>(data), size);
  size_t total = 0;
  for (const auto& line : orv::CutReplyLines(reply)) {
    if (line.empty()) std::abort();
    total += line.size();
  }
  if (total > size) std::abort();
  orv::TPdfInfoReply parsed = orv::ReadPdfInfoReply(reply);
  if (parsed.passwordRequired && parsed.pageCount) std::abort();
  if (parsed.pageCount && *parsed.pageCount < 0) std::abort();
  return 0;
}
