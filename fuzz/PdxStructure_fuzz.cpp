// links: orv_pdf_document
// Feeds arbitrary bytes to the pro engine's object-text parser, object after
// object, and exercises what callers do with the results: writing back,
// reparsing, resolving references, keyed lookups, releases and the filter
// chain of a stream whose dictionary was parsed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "PdxStructure.h"

namespace {

constexpr int kMaxObjects = 4096;

// Releases only what the resolver does not hand out.
void Visit(orv::pdx::TPDFStructure& structure, orv::pdx::TPDFObject* object, std::string_view rest, bool mayRelease) {
  structure.StringToObject(object->ToText());
  if (auto* dictionary = orv::pdx::PdxCast<orv::pdx::TPDFDictionary>(object)) {
    dictionary->GetInteger("Length", 0);
    dictionary->GetValue("Type", true);
    auto* stream = structure.NewStream(rest.substr(0, 4096), false);
    stream->SetDictionary(dictionary);
    stream->DecodeStreamData();
    if (mayRelease) stream->Release();
  } else if (auto* array = orv::pdx::PdxCast<orv::pdx::TPDFArray>(object)) {
    array->IsAllNumeric();
    array->Delete(0);
    if (mayRelease) array->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  orv::pdx::TPDFStructure structure;
  orv::pdx::TPDFObject* first = nullptr;
  // Every reference resolves to the first object read, so lookups run.
  structure.OnResolveReference = [&](orv::pdx::TPDFIndRef&, int32_t, int32_t) { return first; };
  for (int i = 0; i < kMaxObjects && !text.empty(); ++i) {
    int32_t used = 0;
    orv::pdx::TPDFObject* object = structure.ParseObject(text, used);
    if (!first) first = object;
    if (used <= 0 || static_cast<size_t>(used) > text.size()) break;
    text.remove_prefix(static_cast<size_t>(used));
    Visit(structure, object, text, object != first);
  }
  return 0;
}
