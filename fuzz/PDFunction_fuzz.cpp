// links: orv_page_content
// Feeds a function object to the free engine's function reader and
// calculator: the text before "stream" is the function's dictionary, the
// rest its data. The function is evaluated at a few inputs, then serves as
// the tint transform of Separation and DeviceN spaces over each device
// space, whose colours and an 8-bit picture's colour map are converted.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "Exception.h"
#include "FileStream.h"
#include "PDArray.h"
#include "PDColorSpace.h"
#include "PDDictionary.h"
#include "PDFunction.h"
#include "PDImageColorMap.h"
#include "PDLexer.h"
#include "PDName.h"
#include "PDParser.h"
#include "PDStream.h"
#include "Streams.h"

namespace {

constexpr size_t kMaxInput = 1u << 16;

std::unique_ptr<orv::TovPDBaseObject> ParsedObject(std::string_view text) {
  auto window = std::make_shared<orv::TovFileStream>(std::make_shared<orv::TMemoryStream>(text), 0,
                                                     static_cast<int32_t>(text.size()), false);
  orv::TovPDParser parser(nullptr, std::make_unique<orv::TovPDLexer>(window), false);
  return parser.GetObject("", -1, -1);
}

// The dictionary, or a stream of the data under it when there is data.
std::unique_ptr<orv::TovPDBaseObject> FunctionObject(std::string_view text) {
  const size_t split = text.find("stream");
  std::unique_ptr<orv::TovPDBaseObject> object = ParsedObject(text.substr(0, split));
  if (split == std::string_view::npos || !object || !object->IsDictionary()) return object;
  auto stream = std::make_unique<orv::TovPDStream>(nullptr);
  stream->SetDictionary(std::unique_ptr<orv::TovPDDictionary>(static_cast<orv::TovPDDictionary*>(object.release())));
  stream->SetData(text.substr(split + 6));
  return stream;
}

void Evaluate(const orv::TovPDFunction& function) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  orv::TovPDFunction::TValues outputs{};
  for (double x : {0.0, 0.5, 1.0, -3.0, 1e300, nan}) {
    orv::TovPDFunction::TValues inputs;
    inputs.fill(x);
    function.Transform(inputs, outputs);
  }
}

void Convert(const orv::TovPDBaseObject& function) {
  for (const char* alternate : {"DeviceRGB", "DeviceCMYK", "DeviceGray"}) {
    for (bool separation : {true, false}) {
      orv::TovPDArray array(nullptr);
      array.Add(std::make_unique<orv::TovPDName>(separation ? "Separation" : "DeviceN"));
      if (separation) {
        array.Add(std::make_unique<orv::TovPDName>("S"));
      } else {
        auto names = std::make_unique<orv::TovPDArray>(nullptr);
        names->Add(std::make_unique<orv::TovPDName>("A"));
        names->Add(std::make_unique<orv::TovPDName>("B"));
        array.Add(std::move(names));
      }
      array.Add(std::make_unique<orv::TovPDName>(alternate));
      array.Add(function.Clone());
      auto space = orv::TovPDColorSpace::CreateColorSpace(&array, "CS");
      if (!space) continue;
      orv::TovPDColor tints{};
      tints[0] = 32768;
      tints[1] = 65536;
      orv::TovPDColor out{};
      space->GetRGB(tints, out);
      space->GetGray(tints, out);
      space->GetCMYK(tints, out);
      const orv::TovPDImageColorMap map(8, space.get(), nullptr);
      const uint8_t samples[] = {0, 128, 255, 255, 17, 4};
      for (size_t at = 0; at + 1 < sizeof samples; ++at) map.GetRGB(samples, at);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  try {
    std::unique_ptr<orv::TovPDBaseObject> object =
        FunctionObject(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!object) return 0;
    if (auto function = orv::TovPDFunction::CreateFunction(object.get())) Evaluate(*function);
    Convert(*object);
  } catch (const orv::TException&) {
    // The engine's own failures are expected answers to damaged input.
  }
  return 0;
}
