// links: orv_rendering
// Feeds a function object to the pro renderer's function reader and
// calculator: the text before "stream" is the function's dictionary, the
// rest its data. Every reference resolves to that dictionary, so stitching
// functions name themselves. The function is evaluated at a few inputs, and
// once more as the tint transform of a Separation and a DeviceN space.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "PdxColorManagement.h"
#include "PdxFunctions.h"

namespace {

constexpr size_t kMaxInput = 1u << 16;

void EvaluateGuarded(orv::pdx::TPDFFunction& function, std::vector<double> inputs) {
  std::vector<double> outputs;
  try {
    function.Evaluate(inputs, outputs);
  } catch (const orv::EDecodeError&) {
  }
}

void ConvertGuarded(orv::pdx::TPDFStructure& structure, orv::pdx::TPDFObject* function) {
  orv::pdx::TPDFSimpleColorManager manager;
  orv::pdx::TPDFSeparationColorSpace separation(&manager);
  orv::pdx::TPDFDeviceNColorSpace deviceN(&manager);
  for (const char* alternate : {"/DeviceRGB", "/DeviceCMYK", "/DeviceGray", "/Lab"}) {
    auto* array = orv::pdx::PdxCast<orv::pdx::TPDFArray>(
        structure.StringToObject(std::string("[/Separation /S ") + alternate + " null]"));
    array->SetItem(3, function);
    separation.LoadFromObject(array, "CS");
    auto* names = orv::pdx::PdxCast<orv::pdx::TPDFArray>(
        structure.StringToObject(std::string("[/DeviceN [/A /B] ") + alternate + " null]"));
    names->SetItem(3, function);
    deviceN.LoadFromObject(names, "CS");
    try {
      separation.SetTint(0.5);
      deviceN.SetComponents({0.25, 0.75});
    } catch (const orv::EDecodeError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t split = text.find("stream");
  orv::pdx::TPDFStructure structure;
  orv::pdx::TPDFObject* object = structure.StringToObject(text.substr(0, split));
  if (split != std::string_view::npos) {
    auto* stream = structure.NewStream(text.substr(split + 6), false);
    if (auto* dictionary = orv::pdx::PdxCast<orv::pdx::TPDFDictionary>(object)) stream->SetDictionary(dictionary);
    object = stream;
  }
  structure.OnResolveReference = [&](orv::pdx::TPDFIndRef&, int32_t, int32_t) { return object; };
  auto function = orv::pdx::TPDFFunction::CreateFromObject(object);
  if (!function) return 0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double x : {0.0, 0.5, 1.0, -3.0, 1e300, nan}) EvaluateGuarded(*function, {x, x, x, x});
  EvaluateGuarded(*function, {});
  ConvertGuarded(structure, object);
  return 0;
}
