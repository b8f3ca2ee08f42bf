/*
 * Evaluates PDF functions of types 0 (sampled), 2 (exponential), 3 (stitching) and 4 (calculator).
 * CreateFromObject reads /FunctionType and builds the matching class. It carries one
 * TPDFFunctionBudget through a function tree, which counts the functions built, limits how deep
 * stitching nests, and lets functions naming the same stream share its decoded bytes. Half the
 * lengths of Domain and Range give the input and output counts. Evaluate may lengthen, clip or
 * replace the caller's inputs, and it throws EDecodeError where an interpolation would divide by
 * zero.
 */
#include "PdxFunctions.h"

#include <cmath>
#include <utility>

#include "CheckedMath.h"
#include "Limits.h"
#include "Rounding.h"

namespace orv::pdx {

namespace {

enum class TFunctionType { Sampled = 0, Exponential = 2, Stitching = 3, Calculator = 4 };

// Short arrays are common in damaged files: a missing entry reads 0.
double At(const TPdxDoubleArray& values, size_t index) { return index < values.size() ? values[index] : 0; }

double Clip(double x, double low, double high) {
  if (x < low) return low;
  if (x > high) return high;
  return x;
}

// Pads short inputs with zeros, so later writes to inputs[index] stay in bounds.
double InputAt(TPdxDoubleArray& inputs, size_t index) {
  if (inputs.size() <= index) inputs.resize(index + 1, 0);
  return inputs[index];
}

// An unpaired last number is not counted: five Domain numbers give two inputs.
int32_t HalfCount(const TPdxDoubleArray& values) { return SaturateCast<int32_t>(values.size() / 2); }

}  // namespace

// Line through (x0, y0) and (x1, y1): x = 0.5 mapped from 0..1 to 0..10 gives 10 + (-0.5)(10) = 5.
// A missing pair reads 0, 0 and throws.
double Interpolate(double x, double x0, double x1, double y0, double y1) {
  if (x1 == x0) throw EDecodeError(kZeroDivideText);
  return y1 + (x - x1) * (y1 - y0) / (x1 - x0);
}

// ---- TPDFFunction

TPDFFunction::TPDFFunction(TPDFObject* object) {
  Dictionary = DictionaryOf(object);
  Domain = ReadNumberArray("Domain");
  Range = ReadNumberArray("Range");
  InputCount_ = HalfCount(Domain);
  OutputCount_ = HalfCount(Range);
}

void TPDFFunction::LoadData(TPDFObject* object, TPDFFunctionBudget& budget) {
  auto* stream = PdxCast<TPDFStream>(object);
  if (!stream) return;
  // Filled on the first lookup only; later functions naming the same stream share the string.
  auto& decoded = budget.Decoded[stream];
  if (!decoded) decoded = std::make_shared<const std::string>(stream->DecodeStreamData());
  data_ = decoded;
}

std::unique_ptr<TPDFFunction> TPDFFunction::CreateFromObject(TPDFObject* object) {
  // A fresh budget per top-level call, so the limits count within one tree.
  TPDFFunctionBudget budget;
  return CreateFromObject(object, budget);
}

std::unique_ptr<TPDFFunction> TPDFFunction::CreateFromObject(TPDFObject* object, TPDFFunctionBudget& budget) {
  TPDFDictionary* dictionary = PdxCast<TPDFDictionary>(object);
  if (auto* stream = PdxCast<TPDFStream>(object)) dictionary = stream->Dictionary;
  auto* type = dictionary ? PdxCast<TPDFNumeric>(dictionary->GetValue("FunctionType")) : nullptr;
  // Counted before construction, so the children a constructor builds see this function in the
  // total.
  if (!type || budget.Functions >= limits::kMaxFunctionTreeSize) return nullptr;
  ++budget.Functions;
  // Rounded half to even, so 2.4 gives type 2; 1, 5 and other numbers match no case and give null.
  switch (static_cast<TFunctionType>(RoundHalfEven(type->Value))) {
    case TFunctionType::Sampled:
      return std::make_unique<TPDFType0Function>(object, budget);
    case TFunctionType::Exponential:
      return std::make_unique<TPDFType2Function>(object);
    case TFunctionType::Stitching:
      if (budget.Depth >= limits::kMaxReferenceDepth) return nullptr;
      return std::make_unique<TPDFType3Function>(object, budget);
    case TFunctionType::Calculator:
      return std::make_unique<TPDFType4Function>(object, budget);
  }
  return nullptr;
}

TPDFObject* TPDFFunction::ResolveObject(TPDFObject* object) const {
  auto* ref = PdxCast<TPDFIndRef>(object);
  return ref ? ref->ResolveIndRef() : object;
}

TPdxDoubleArray TPDFFunction::ReadNumberArray(std::string_view key) const {
  TPdxDoubleArray values;
  auto* array = Dictionary ? PdxCast<TPDFArray>(ResolveObject(Dictionary->GetValue(key))) : nullptr;
  if (!array) return values;
  for (int32_t i = 0; i < array->GetCount(); ++i) {
    auto* number = PdxCast<TPDFNumeric>(array->GetItem(i));
    // A non-number reads 0 instead of being dropped, so later numbers keep their places in the
    // pairs.
    values.push_back(number ? number->Value : 0);
  }
  return values;
}

double TPDFFunction::ReadNumber(std::string_view key, double fallback) const {
  auto* number = Dictionary ? PdxCast<TPDFNumeric>(ResolveObject(Dictionary->GetValue(key))) : nullptr;
  return number ? number->Value : fallback;
}

int32_t TPDFFunction::ReadInteger(std::string_view key, int32_t fallback) const {
  auto* number = Dictionary ? PdxCast<TPDFNumeric>(ResolveObject(Dictionary->GetValue(key))) : nullptr;
  return number ? SaturateCast<int32_t>(RoundHalfEven(number->Value)) : fallback;
}

// ---- TPDFType0Function

TPDFType0Function::TPDFType0Function(TPDFObject* object, TPDFFunctionBudget& budget) : TPDFFunction(object) {
  LoadData(object, budget);
  Size = ReadNumberArray("Size");
  BitsPerSample = ReadInteger("BitsPerSample", 0);
  Encode = ReadNumberArray("Encode");
  Decode = ReadNumberArray("Decode");
  // Without Encode, each input's domain spans the whole sample grid, 0 to Size - 1.
  if (Encode.empty()) {
    for (int32_t i = 0; i < InputCount_; ++i) {
      Encode.push_back(0);
      Encode.push_back(At(Size, static_cast<size_t>(i)) - 1);
    }
  }
  if (Decode.empty()) Decode = Range;
}

int64_t TPDFType0Function::SamplePosition(TPdxDoubleArray& inputs) const {
  int64_t index = 0;
  int64_t stride = 1;
  bool outside = false;
  for (size_t i = 0; i < static_cast<size_t>(InputCount_); ++i) {
    // Written back, so the caller sees its inputs clipped to Domain.
    const double x = Clip(InputAt(inputs, i), At(Domain, 2 * i), At(Domain, 2 * i + 1));
    inputs[i] = x;
    double e = Interpolate(x, At(Domain, 2 * i), At(Domain, 2 * i + 1), At(Encode, 2 * i), At(Encode, 2 * i + 1));
    e = Clip(e, 0, At(Size, i) - 1);
    int64_t term = 0;
    // The first input varies fastest: with Size [4, 3] and encoded values 2 and 1, the index is 2
    // + 1 * 4 = 6. Any overflow marks the position as outside.
    outside = outside || __builtin_mul_overflow(CalculatorInt(e), stride, &term) ||
              __builtin_add_overflow(index, term, &index) ||
              __builtin_mul_overflow(stride, CalculatorInt(At(Size, i)), &stride);
  }
  int64_t position = 0;
  // A bit offset: index 6 with 3 outputs of 8 bits starts at bit 6 * 24 = 144.
  outside = outside || __builtin_mul_overflow(index, static_cast<int64_t>(OutputCount_) * BitsPerSample, &position);
  return outside || position < 0 ? -1 : position;
}

uint32_t TPDFType0Function::ReadSample(int64_t bitPosition) const {
  uint32_t value = 0;
  const std::string& data = Data();
  const auto dataBits = static_cast<int64_t>(data.size()) * 8;
  for (int32_t bit = 0; bit < BitsPerSample; ++bit) {
    // Reads bits most significant first. Bits past the data, and every bit of a negative position,
    // read 0; bits 0..3 of 10110000 give 1011, which is 11.
    const int64_t at = bitPosition < 0 ? dataBits : bitPosition + bit;
    const bool set = at < dataBits && (static_cast<uint8_t>(data[static_cast<size_t>(at / 8)]) >> (7 - at % 8)) & 1;
    value = (value << 1) | (set ? 1u : 0u);
  }
  return value;
}

void TPDFType0Function::Evaluate(TPdxDoubleArray& inputs, TPdxDoubleArray& outputs) {
  // Sample widths of 1 to 32 bits are read; none (the default 0) would divide by zero.
  if (BitsPerSample < 1 || BitsPerSample > 32) throw EDecodeError(kZeroDivideText);
  const int64_t position = SamplePosition(inputs);
  // The largest sample, 255 for 8 bits, maps to Decode's upper end.
  const double maxSample = std::ldexp(1.0, BitsPerSample) - 1;
  outputs.assign(static_cast<size_t>(OutputCount_), 0);
  for (size_t j = 0; j < outputs.size(); ++j) {
    const int64_t at = position < 0 ? -1 : position + static_cast<int64_t>(j) * BitsPerSample;
    const double v = ReadSample(at);
    const double y = Interpolate(v, 0, maxSample, At(Decode, 2 * j), At(Decode, 2 * j + 1));
    // OutputCount_ is half of Range's length, so 2 * j + 1 stays inside Range.
    outputs[j] = Clip(y, Range[2 * j], Range[2 * j + 1]);
  }
}

// ---- TPDFType2Function

TPDFType2Function::TPDFType2Function(TPDFObject* object) : TPDFFunction(object) {
  C0 = ReadNumberArray("C0");
  if (C0.empty()) C0 = {0};
  C1 = ReadNumberArray("C1");
  if (C1.empty()) C1 = {1};
  N = ReadNumber("N", 1);
}

int32_t TPDFType2Function::OutputCount() const {
  // Without Range, C0's length sets the output count.
  return Range.empty() ? SaturateCast<int32_t>(C0.size()) : OutputCount_;
}

void TPDFType2Function::Evaluate(TPdxDoubleArray& inputs, TPdxDoubleArray& outputs) {
  const double power = std::pow(InputAt(inputs, 0), N);
  outputs.assign(static_cast<size_t>(OutputCount()), 0);
  // With C0 [0], C1 [1], N 2 and x 0.5, the output is 0.25; missing C0 or C1 entries read 0.
  for (size_t j = 0; j < outputs.size(); ++j) outputs[j] = At(C0, j) + power * (At(C1, j) - At(C0, j));
}

// ---- TPDFType3Function

TPDFType3Function::TPDFType3Function(TPDFObject* object, TPDFFunctionBudget& budget) : TPDFFunction(object) {
  Bounds = ReadNumberArray("Bounds");
  Encode = ReadNumberArray("Encode");
  auto* list = Dictionary ? PdxCast<TPDFArray>(ResolveObject(Dictionary->GetValue("Functions"))) : nullptr;
  const int32_t count = list ? list->GetCount() : 0;
  // Raised while the children are built, so stitching nested past the limit comes back null. A
  // child that fails stays null, which keeps Functions aligned with Bounds and Encode.
  ++budget.Depth;
  for (int32_t i = 0; i < count; ++i) {
    // Sub-functions are streams or dictionaries of their own, so mostly references.
    Functions.push_back(CreateFromObject(ResolveObject(list->GetItem(i)), budget));
  }
  --budget.Depth;
  if (Encode.empty()) {
    // Each subdomain maps onto 0..1 by default.
    for (int32_t i = 0; i < count; ++i) Encode.insert(Encode.end(), {0, 1});
  }
}

int32_t TPDFType3Function::FindSubdomain(double x, double& lower, double& upper) const {
  const size_t k = Functions.size();
  for (size_t i = 0; i < k; ++i) {
    const bool last = i + 1 == k;
    // Subdomain i runs from Bounds[i - 1] to Bounds[i], with Domain's ends at the outside; null
    // functions, and those whose bounds are missing, are skipped.
    if (!Functions[i] || (i > 0 && i - 1 >= Bounds.size()) || (!last && i >= Bounds.size())) continue;
    lower = i == 0 ? At(Domain, 0) : Bounds[i - 1];
    upper = last ? At(Domain, 1) : Bounds[i];
    // Only the last subdomain includes its upper end: with Domain [0, 1] and Bounds [0.5], x = 0.5
    // picks function 1, with lower 0.5 and upper 1.
    if (x >= lower && (x < upper || (last && x <= upper))) return static_cast<int32_t>(i);
  }
  return -1;
}

void TPDFType3Function::Evaluate(TPdxDoubleArray& inputs, TPdxDoubleArray& outputs) {
  // resize keeps the values outputs already holds; they come back unchanged when no subdomain
  // matches.
  outputs.resize(static_cast<size_t>(OutputCount_), 0);
  const double x = Clip(InputAt(inputs, 0), At(Domain, 0), At(Domain, 1));
  double lower = 0;
  double upper = 0;
  const int32_t chosen = FindSubdomain(x, lower, upper);
  if (chosen < 0) return;
  // With lower 0.5, upper 1 and Encode [1, 0], x = 0.75 becomes 0.5 and replaces the caller's
  // first input.
  const auto i = static_cast<size_t>(chosen);
  // A subdomain of no width (two equal bounds) maps to the start of its encoding.
  inputs[0] = lower == upper ? At(Encode, 2 * i) : Interpolate(x, lower, upper, At(Encode, 2 * i), At(Encode, 2 * i + 1));
  Functions[i]->Evaluate(inputs, outputs);
}

// ---- TPDFType4Function

TPDFType4Function::TPDFType4Function(TPDFObject* object, TPDFFunctionBudget& budget) : TPDFFunction(object) {
  LoadData(object, budget);
  // Parsed once here; each Evaluate runs the parsed program.
  program_ = TCalculatorProgram::FromStream(Data());
}

void TPDFType4Function::Evaluate(TPdxDoubleArray& inputs, TPdxDoubleArray& outputs) {
  for (size_t i = 0; i < static_cast<size_t>(InputCount_); ++i) calculator_.Push(InputAt(inputs, i));
  calculator_.Run(program_);
  outputs.assign(static_cast<size_t>(OutputCount_), 0);
  // Popped backward, so the value left on top of the stack becomes the last output.
  for (size_t j = outputs.size(); j-- > 0;) outputs[j] = calculator_.Pop();
}

}  // namespace orv::pdx
