// Pattern colours: patterns are not drawn, each paints in the one colour a
// reader sees most of.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "Limits.h"
#include "PdxFunctions.h"
#include "PdxRenderer.h"

namespace orv::pdx {

namespace {

constexpr int32_t kTilingPattern = 1;
constexpr int32_t kShadingPattern = 2;
constexpr int32_t kUncolouredTiling = 2;  // /PaintType
constexpr int32_t kFunctionShading = 1;
constexpr int32_t kFirstMeshShading = 4;

// The numbers of an array entry, or the fallback when it is not one.
TPdxDoubleArray NumbersOr(TPDFDictionary& dictionary, std::string_view key, TPdxDoubleArray fallback) {
  auto* array = PdxCast<TPDFArray>(dictionary.GetValue(key));
  const auto numbers = array ? array->ResolvedNumbers() : std::nullopt;
  return numbers ? *numbers : fallback;
}

// The middle of each pair of a domain.
TPdxDoubleArray Middles(const TPdxDoubleArray& domain) {
  TPdxDoubleArray middles;
  for (size_t i = 0; i + 1 < domain.size(); i += 2) middles.push_back((domain[i] + domain[i + 1]) / 2);
  return middles;
}

// Big-endian bits of the data from a bit position; false past its end.
bool ReadBits(const std::string& data, uint64_t& position, int32_t count, uint64_t& value) {
  value = 0;
  for (int32_t i = 0; i < count; ++i, ++position) {
    if (position / 8 >= data.size()) return false;
    value = value << 1 | ((static_cast<uint8_t>(data[position / 8]) >> (7 - position % 8)) & 1);
  }
  return true;
}

// Bits before a mesh's first colour: a flag (but for lattices), then the
// coordinates of one vertex or a patch's 12 or 16 control points.
uint64_t BitsBeforeFirstColor(int32_t type, int32_t coordinateBits, int32_t flagBits) {
  const uint64_t points = type == 6 ? 12 : type == 7 ? 16 : 1;
  return (type == 5 ? 0 : static_cast<uint64_t>(flagBits)) + points * 2 * static_cast<uint64_t>(coordinateBits);
}

// The first vertex's colour values of a mesh (its parametric value when the
// mesh has a function): /Decode gives two ranges for the coordinates, then
// one for each value.
std::optional<TPdxDoubleArray> FirstMeshColor(TPDFStream& mesh, int32_t type) {
  TPDFDictionary& entries = *mesh.Dictionary;
  const int32_t coordinateBits = entries.GetInteger("BitsPerCoordinate", 0);
  const int32_t componentBits = entries.GetInteger("BitsPerComponent", 0);
  const int32_t flagBits = entries.GetInteger("BitsPerFlag", 0);
  const TPdxDoubleArray decode = NumbersOr(entries, "Decode", {});
  const size_t components = decode.size() < 6 ? 0 : (decode.size() - 4) / 2;
  const bool sane = coordinateBits > 0 && coordinateBits <= 32 && componentBits > 0 && componentBits <= 16 &&
                    flagBits >= 0 && flagBits <= 8 && components > 0 &&
                    components <= static_cast<size_t>(limits::kMaxColorComponents);
  if (!sane) return std::nullopt;
  const std::string data = mesh.DecodeStreamData();
  uint64_t position = BitsBeforeFirstColor(type, coordinateBits, flagBits);
  const double largest = std::ldexp(1.0, componentBits) - 1;
  TPdxDoubleArray values;
  for (size_t i = 0; i < components; ++i) {
    uint64_t sample = 0;
    if (!ReadBits(data, position, componentBits, sample)) return std::nullopt;
    const double low = decode[4 + 2 * i], high = decode[5 + 2 * i];
    values.push_back(low + static_cast<double>(sample) * (high - low) / largest);
  }
  return values;
}

std::string OperandText(double value) {
  std::array<char, 32> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return error == std::errc() ? std::string(buffer.data(), end) : "0";
}

}  // namespace

// A shading pattern paints in its shading's colour, in the opacity of its
// graphics state; an uncoloured tiling pattern in the colour its operands
// give; a coloured one (or a pattern not found) paints no area, and black
// text and strokes, which stay readable.
void TPDFRenderer::SetPatternColor(const std::string& space, TPDFPackedColor& color, std::string& text, double* cmyk,
                                   TPDFColorPaint& paint) {
  TPDFDictionary* pattern = DictionaryOf(ResolveObject(NamedResource("Pattern", PopString())));
  const int32_t type = pattern ? pattern->GetInteger("PatternType", 0) : 0;
  const std::string base = space.substr(7);
  if (type == kTilingPattern && pattern->GetInteger("PaintType", 0) == kUncolouredTiling && !base.empty() &&
      base.rfind("Pattern", 0) != 0)
    return SetColor(base, color, text, cmyk, paint);
  TPDFObject* shading = type == kShadingPattern ? ResolvedEntry(pattern, "Shading") : nullptr;
  if (shading && SetShadingColor(shading, color, text, cmyk, paint)) {
    auto* state = PdxCast<TPDFDictionary>(ResolvedEntry(pattern, "ExtGState"));
    auto* opacity = PdxCast<TPDFNumeric>(ResolvedEntry(state, cmyk ? "ca" : "CA"));
    if (opacity) paint.Opacity = std::clamp(opacity->GetValue(), 0.0, 1.0);
    return;
  }
  color = PackRGB(0, 0, 0);
  text = device_->DeviceColorText(std::array{0.0});
  paint.SparesAreas = true;
}

// The values go through the shading's space as the operands of its colour
// would: every space converts as it does for sc.
bool TPDFRenderer::SetShadingColor(TPDFObject* shading, TPDFPackedColor& color, std::string& text, double* cmyk,
                                   TPDFColorPaint& paint) {
  TPDFDictionary* entries = DictionaryOf(shading);
  if (!entries) return false;
  const std::string space = ColorSpaceOf(ResolvedEntry(entries, "ColorSpace"), "");
  if (space.rfind("Pattern", 0) == 0) return false;
  try {
    // A pattern is set again and again: its shading's data is read once.
    auto kept = shadingValues_.find(shading);
    if (kept == shadingValues_.end()) kept = shadingValues_.emplace(shading, ShadingValues(shading)).first;
    const std::optional<TPdxDoubleArray>& values = kept->second;
    if (!values) return false;
    for (const double value : *values) PushOperand(OperandText(value));
    SetColor(space, color, text, cmyk, paint);
  } catch (const EDecodeError&) {
    return false;  // a function that fails to run gives no colour
  }
  return true;
}

// A function shading's values at the middle of its domain; a mesh's at its
// first vertex.
std::optional<TPdxDoubleArray> TPDFRenderer::ShadingValues(TPDFObject* shading) {
  TPDFDictionary& entries = *DictionaryOf(shading);
  const int32_t type = entries.GetInteger("ShadingType", 0);
  std::optional<TPdxDoubleArray> inputs;
  if (type >= kFirstMeshShading) {
    if (auto* mesh = PdxCast<TPDFStream>(shading)) inputs = FirstMeshColor(*mesh, type);
  } else if (type >= kFunctionShading) {
    inputs = Middles(NumbersOr(entries, "Domain", type == kFunctionShading ? TPdxDoubleArray{0, 1, 0, 1}
                                                                          : TPdxDoubleArray{0, 1}));
  }
  TPDFObject* function = ResolvedEntry(&entries, "Function");
  if (!inputs || !function) return inputs;
  auto* list = PdxCast<TPDFArray>(function);
  TPdxDoubleArray values;
  for (int32_t i = 0; i < (list ? std::min(list->GetCount(), limits::kMaxColorComponents) : 1); ++i) {
    auto made = TPDFFunction::CreateFromObject(list ? ResolveObject(list->GetItem(i)) : function);
    if (!made) return std::nullopt;
    TPdxDoubleArray in = *inputs, out;
    made->Evaluate(in, out);
    values.insert(values.end(), out.begin(), out.end());
  }
  return values;
}

}  // namespace orv::pdx
