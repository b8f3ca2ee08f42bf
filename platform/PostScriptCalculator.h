#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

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

class TPostScriptCalculator {
 public:
  // Runs the program text (without its outer braces) on the stack. Values
  // below the bottom of the stack read as 0. May raise EDecodeError, also for
  // a run past its work: limits::kMaxCalculatorWork bytes of program text
  // read, counting the procedures that if and ifelse read again, or more than
  // limits::kCalculatorPlainWork once the calculator's runs have read
  // limits::kMaxCalculatorExtraWork past that much each.
  void Run(std::string_view program);
  void ClearStack() { stack_.clear(); }
  // A calculator stream's text without its outer braces: a leading "{" goes
  // (after any white space), and the text ends before its last "}" (or loses
  // its last byte when it has none).
  static std::string ProgramBody(std::string_view data);
  void Push(double value);
  double Pop();
  size_t Depth() const { return stack_.size(); }

 private:
  friend struct TCalculatorOperators;
  std::deque<double> stack_;
  size_t extraWorkLeft_ = limits::kMaxCalculatorExtraWork;
};

}  // namespace orv
