// links: orv_pdf_structure
// Feeds arbitrary bytes to the lexer and object parser, reading objects until
// the end of input, and exercises what callers do with the results: copies,
// keyed lookups, reads of stream data and serialisation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "FileStream.h"
#include "MemoryStream.h"
#include "PDArray.h"
#include "PDBaseObject.h"
#include "PDDictionary.h"
#include "PDLexer.h"
#include "PDParser.h"
#include "PDStream.h"
#include "PDXRefIntf.h"

namespace {

// Caps the objects read from one input; reading also stops at the object that marks the end of
// input.
constexpr int kMaxObjects = 4096;
// Caps the bytes read from any one stream's data, however long its dictionary says it is.
constexpr int kMaxStreamBytes = 1 << 16;

// A cross-reference table for WriteTo that only remembers the last object number it is given and
// drops every entry.
class CountingXRef : public orv::TovPDXRefIntf {
 public:
  int32_t GetLastObjectNumber() override { return last_; }
  void SetLastObjectNumber(int32_t number) override { last_ = number; }
  void SetEntry(int32_t, int32_t, int32_t, uint8_t) override {}

 private:
  int32_t last_ = 0;
};

// Serialises a clone into an empty growing memory stream, then uses the original as callers do:
// keyed and indexed dictionary lookups, item 0 of an array even when it is empty, or a stream's
// data read from a Reset.
void Visit(orv::TovPDBaseObject& object) {
  std::unique_ptr<orv::TovPDBaseObject> copy = object.Clone();
  CountingXRef xref;
  orv::TovMemoryStream output(std::make_shared<orv::TMemoryStream>(), 0, 0, false);
  copy->WriteTo(&output, false, xref);
  if (object.IsDictionary()) {
    auto& dictionary = static_cast<orv::TovPDDictionary&>(object);
    dictionary.GetValue("Type");
    dictionary.GetValueCopy("Length");
    for (int32_t i = 0; i < dictionary.GetCount(); ++i) dictionary.GetValueAt(i);
  } else if (object.IsArray()) {
    static_cast<orv::TovPDArray&>(object).GetItemCopy(0);
  } else if (object.IsStream()) {
    auto& stream = static_cast<orv::TovPDStream&>(object);
    stream.Reset();
    for (int i = 0; i < kMaxStreamBytes && stream.GetChar() >= 0; ++i) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto file = std::make_shared<orv::TMemoryStream>(bytes);
  auto window = std::make_shared<orv::TovFileStream>(file, 0, static_cast<int32_t>(size), true);
  orv::TovPDParser parser(nullptr, std::make_unique<orv::TovPDLexer>(window), true);
  for (int i = 0; i < kMaxObjects; ++i) {
    // Every object is read as object 1, generation 0, with no owning document.
    std::unique_ptr<orv::TovPDBaseObject> object = parser.GetObject("", 1, 0);
    if (object->IsEOF()) break;
    Visit(*object);
  }
  return 0;
}
