/*
 * Turns PDF text into objects of one TPDFStructure and answers references from a map that tests
 * fill with Define; Function and Calculator build PDF functions on top of Parse and Stream.
 */
#include "ObjectFixture.h"

#include <string>

namespace orvtest {

using namespace orv::pdx;

ObjectFixture::ObjectFixture() {
  // Only the object number is used, the generation is ignored, and a number never defined resolves
  // to null.
  structure.OnResolveReference = [this](TPDFIndRef&, int32_t number, int32_t) -> TPDFObject* {
    auto found = objects_.find(number);
    return found == objects_.end() ? nullptr : found->second;
  };
}

TPDFObject* ObjectFixture::Parse(std::string_view text) { return structure.StringToObject(text); }

TPDFStream* ObjectFixture::Stream(std::string_view dictionary, std::string_view data) {
  TPDFStream* stream = structure.NewStream(data, false);
  stream->SetDictionary(PdxCast<TPDFDictionary>(Parse(dictionary)));
  return stream;
}

std::unique_ptr<TPDFFunction> ObjectFixture::Function(std::string_view dictionary, std::string_view data) {
  // Empty data gives a dictionary-only function; any data makes a stream around the dictionary.
  TPDFObject* object = data.empty() ? Parse(dictionary) : Stream(dictionary, data);
  return TPDFFunction::CreateFromObject(object);
}

std::unique_ptr<TPDFFunction> ObjectFixture::Calculator(int inputs, int outputs, std::string_view program) {
  // Example: Calculator(2, 1, p) builds "<< /FunctionType 4 /Domain [ -1000 1000 -1000 1000]
  // /Range [ 0 1] >>" with p as the stream data.
  std::string dictionary = "<< /FunctionType 4 /Domain [";
  for (int i = 0; i < inputs; ++i) dictionary += " -1000 1000";
  dictionary += "] /Range [";
  for (int j = 0; j < outputs; ++j) dictionary += " 0 1";
  dictionary += "] >>";
  return Function(dictionary, program);
}

}  // namespace orvtest
