// links: orv_pdf_structure
// Loads arbitrary bytes as a document (cross-reference chain, object streams,
// security handler, page tree) and walks every page: boxes, rotation,
// resources and the decoded contents.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "PDArray.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDPage.h"
#include "PDStream.h"
#include "Streams.h"
#include "ovTypes.h"

namespace {

constexpr int32_t kMaxPages = 256;
constexpr int kMaxStreamBytes = 1 << 16;

void Drain(orv::TovPDBaseObject* object) {
  if (!object || !object->IsStream()) return;
  auto& stream = static_cast<orv::TovPDStream&>(*object);
  stream.Reset();
  for (int i = 0; i < kMaxStreamBytes && stream.GetChar() >= 0; ++i) {
  }
}

void Walk(orv::TovPDPage& page) {
  double width = 0;
  double height = 0;
  page.GetPageSize(width, height);
  page.GetRotate();
  page.GetResources();
  page.ForEachShownAnnotation([](orv::TovPDDictionary&, const std::string&) {});
  orv::TovPDBaseObject* contents = page.GetDictionary()->GetValue("Contents");
  Drain(contents);
  if (contents && contents->IsArray()) {
    auto* array = static_cast<orv::TovPDArray*>(contents);
    for (int32_t k = 0; k < array->GetCount(); ++k) Drain(array->GetItem(k));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    orv::TovPDDocument document;
    document.LoadFromStream(std::make_shared<orv::TMemoryStream>(bytes));
    for (int32_t i = 1; i <= document.GetPageCount() && i <= kMaxPages; ++i) Walk(*document.GetPage(i));
  } catch (const orv::EPDFProcessor&) {
    // The engine's own failures are expected answers to damaged input.
  }
  return 0;
}
