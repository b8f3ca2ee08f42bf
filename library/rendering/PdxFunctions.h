#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PostScriptCalculator.h"
#include "PdxStructure.h"
#include "PdxTypes.h"

// PDF function objects (sampled, exponential, stitching and calculator),
// mostly the tint transforms of Separation and DeviceN colour spaces.
// Evaluation may raise EDecodeError (see PostScriptCalculator.h).
namespace orv::pdx {

// How much of a function tree is still allowed while it is being built:
// stitching functions may name each other, or share sub-functions widely, so
// a stream shared by many of them is decoded once.
struct TPDFFunctionBudget {
  int Depth = 0;
  int Functions = 0;
  std::map<const TPDFStream*, std::shared_ptr<const std::string>> Decoded;
};

class TPDFFunction {
 public:
  virtual ~TPDFFunction() = default;
  TPDFFunction(const TPDFFunction&) = delete;
  TPDFFunction& operator=(const TPDFFunction&) = delete;

  // A function of the type the object's direct /FunctionType names, from a
  // dictionary or a stream; nullptr for anything else.
  static std::unique_ptr<TPDFFunction> CreateFromObject(TPDFObject* object);
  static std::unique_ptr<TPDFFunction> CreateFromObject(TPDFObject* object, TPDFFunctionBudget& budget);

  // Sizes outputs to the output count and fills it. Inputs the caller left
  // out read as 0; sampled and stitching functions write the clipped or
  // encoded input back.
  virtual void Evaluate(TPdxDoubleArray& inputs, TPdxDoubleArray& outputs) = 0;

  int32_t InputCount() const { return InputCount_; }
  virtual int32_t OutputCount() const { return OutputCount_; }

 protected:
  explicit TPDFFunction(TPDFObject* object);
  // A stream's decoded data, for the types that read it.
  void LoadData(TPDFObject* object, TPDFFunctionBudget& budget);
  const std::string& Data() const { return *data_; }

  // Array items that are no numbers read 0; anything but an array is empty.
  TPdxDoubleArray ReadNumberArray(std::string_view key) const;
  double ReadNumber(std::string_view key, double fallback) const;
  int32_t ReadInteger(std::string_view key, int32_t fallback) const;
  TPDFObject* ResolveObject(TPDFObject* object) const;

  TPDFDictionary* Dictionary = nullptr;  // not owned
  TPdxDoubleArray Domain;
  TPdxDoubleArray Range;
  int32_t InputCount_ = 0;
  int32_t OutputCount_ = 0;

 private:
  std::shared_ptr<const std::string> data_ = std::make_shared<const std::string>();
};

class TPDFType0Function : public TPDFFunction {
 public:
  TPDFType0Function(TPDFObject* object, TPDFFunctionBudget& budget);
  void Evaluate(TPdxDoubleArray& inputs, TPdxDoubleArray& outputs) override;

  TPdxDoubleArray Size;
  int32_t BitsPerSample = 0;
  TPdxDoubleArray Encode;
  TPdxDoubleArray Decode;

 private:
  // Bit position of the nearest sample's first output; -1 when it lies
  // outside anything the data could hold.
  int64_t SamplePosition(TPdxDoubleArray& inputs) const;
  uint32_t ReadSample(int64_t bitPosition) const;
};

class TPDFType2Function : public TPDFFunction {
 public:
  explicit TPDFType2Function(TPDFObject* object);
  void Evaluate(TPdxDoubleArray& inputs, TPdxDoubleArray& outputs) override;
  // The Range count, or the length of C0 without a Range.
  int32_t OutputCount() const override;

  TPdxDoubleArray C0;
  TPdxDoubleArray C1;
  double N = 1;
};

class TPDFType3Function : public TPDFFunction {
 public:
  TPDFType3Function(TPDFObject* object, TPDFFunctionBudget& budget);
  void Evaluate(TPdxDoubleArray& inputs, TPdxDoubleArray& outputs) override;

  TPdxDoubleArray Bounds;
  TPdxDoubleArray Encode;
  std::vector<std::unique_ptr<TPDFFunction>> Functions;  // an entry may be empty

 private:
  // The first subdomain holding x; -1 when none does.
  int32_t FindSubdomain(double x, double& lower, double& upper) const;
};

class TPDFType4Function : public TPDFFunction {
 public:
  TPDFType4Function(TPDFObject* object, TPDFFunctionBudget& budget);
  void Evaluate(TPdxDoubleArray& inputs, TPdxDoubleArray& outputs) override;

 private:
  TCalculatorProgram program_;
  TPostScriptCalculator calculator_;
};

// The straight line through (x0, y0) and (x1, y1) at x; raises when x0 = x1.
double Interpolate(double x, double x0, double x1, double y0, double y1);

}  // namespace orv::pdx
