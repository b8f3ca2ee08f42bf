#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "PDFunction.h"
#include "PostScriptCalculator.h"

namespace orv {

class TovPDStream;

// A PostScript calculator function (ISO 32000-1, 7.10.5): its program runs
// at every evaluation on a stack of its own, from the inputs clipped to the
// Domain; the values it leaves on top are the outputs, clipped to the Range.
// Each evaluation starts afresh, so a colour never depends on the one before;
// the results of the last inputs met are kept (up to
// limits::kMaxTintCacheEntries), so text in one colour runs the program once.
class TovPDPostScriptFunction : public TovPDFunction {
 public:
  // Ok with a Domain, a Range and a program of at most
  // limits::kMaxCalculatorProgram bytes.
  explicit TovPDPostScriptFunction(TovPDStream& stream);

  int32_t GetKind() const override { return 4; }
  // A program that fails (a division by zero, the root of a negative number,
  // more steps than limits::kMaxCalculatorSteps) gives 0 for every output, within the Range.
  void Transform(const TValues& inputs, TValues& outputs) const override;
  bool IsOk() const override { return ok_; }

 private:
  bool Read(TovPDStream& stream);
  // The program's outputs for inputs already clipped.
  std::vector<double> Evaluate(const TValues& inputs) const;

  TCalculatorProgram program_;
  bool ok_ = false;
  // Outputs by the bytes of the clipped inputs.
  mutable std::unordered_map<std::string, std::vector<double>> results_;
  mutable TPostScriptCalculator calculator_;
};

}  // namespace orv
