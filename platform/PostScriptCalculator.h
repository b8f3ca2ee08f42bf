#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Exception.h"
#include "Limits.h"

// The value machine of PostScript calculator functions (ISO 32000-1,
// 7.10.5), which both engines' Type 4 functions run. Booleans are the
// numbers 1 and 0.
namespace orv {

// A function's arithmetic with no answer (a division by zero, the root or
// logarithm of a number out of its domain, a value with no integer) or a
// program past its budget raises EDecodeError: the pro renderer's content
// guard records the text, the free engine's function answers its fallback.

inline constexpr const char* kZeroDivideText = "Floating point division by zero";
inline constexpr const char* kInvalidOpText = "Invalid floating point operation";

// The nearest integer, halves to even; raises for NaN and values beyond 64 bits.
int64_t CalculatorInt(double value);

class TPostScriptCalculator;

// A calculator program read once into steps. A run takes each step at most
// once (if and ifelse run a procedure the run has just met, and forget the
// others), so its work is at most the program's length in steps.
class TCalculatorProgram {
 public:
  // From a calculator stream's text: a leading "{" goes (after any white
  // space), and the text ends before its last "}" (or loses its last byte
  // when it has none). Names that are no operator do nothing.
  static TCalculatorProgram FromStream(std::string_view data);
  TCalculatorProgram() = default;  // no steps
  // From program text without its outer braces.
  explicit TCalculatorProgram(std::string_view body);

 private:
  friend class TPostScriptCalculator;
  using TOperator = void (*)(TPostScriptCalculator&);
  enum class TKind : uint8_t { Number, Operator, Procedure, If, IfElse };
  struct TStep {
    TKind kind;
    uint32_t end = 0;  // a procedure's: the step after its last
    double value = 0;
    TOperator op = nullptr;
  };
  void Add(std::string_view token, std::vector<uint32_t>& open);

  std::vector<TStep> steps_;
  bool tooLong_ = false;  // more than limits::kMaxCalculatorSteps steps
};

class TPostScriptCalculator {
 public:
  // Runs the program on the stack. Values below the bottom of the stack read
  // as 0. May raise EDecodeError, also for a program past
  // limits::kMaxCalculatorSteps.
  void Run(const TCalculatorProgram& program);
  void ClearStack() {
    stack_.clear();
    bottom_ = 0;
  }
  void Push(double value);
  double Pop();
  size_t Depth() const { return stack_.size() - bottom_; }

 private:
  friend struct TCalculatorOperators;
  // One procedure being run: its next step and the step after its last.
  struct TFrame {
    uint32_t next;
    uint32_t end;
  };
  // The values from bottom_ up; those below went when a push found the
  // stack full, and are erased together now and then.
  std::vector<double> stack_;
  size_t bottom_ = 0;
  // Kept between runs for their capacity.
  std::vector<TFrame> frames_;
  std::vector<uint32_t> procedures_;  // met since the last if or ifelse
};

}  // namespace orv
