// links: orv_pdf_document
// Feeds arbitrary bytes to the pro engine's document loader and exercises
// what the facade and the renderer do next: page counts, page lookups and
// selections, every indexed object and the filters of its streams.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PdxDocument.h"
#include "PdxPageTree.h"

namespace {

constexpr int32_t kMaxPages = 64;
constexpr size_t kMaxObjects = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  orv::pdx::TPDFDocument document;
  if (document.OpenFromText(std::string(reinterpret_cast<const char*>(data), size), "") !=
      orv::pdx::TPDFOpenResult::Opened)
    return 0;
  orv::pdx::TPDFPageTree& tree = document.GetPageTree();
  const int32_t pages = tree.CountPages();
  for (int32_t n = 1; n <= pages && n <= kMaxPages; ++n) tree.ActivatePage(n);
  for (size_t i = 0; i < document.Objects.size() && i < kMaxObjects; ++i) {
    orv::pdx::TPDFObject* object = document.Objects[i]->GetObject();
    if (auto* stream = orv::pdx::PdxCast<orv::pdx::TPDFStream>(object)) stream->DecodeStreamData();
    if (object) object->ToText();
  }
  return 0;
}
