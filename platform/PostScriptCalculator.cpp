/*
 * Runs Type 4 calculator programs by tokenising the text once into a flat list of steps, where
 * each "{" step records the index just past its matching "}". The calculator then walks those
 * steps with an explicit stack of frames instead of recursing. Operators are found by name in one
 * static table of function pointers, and each pops its operands from the value stack and pushes
 * its result. A procedure is not run when it is met: it is recorded, and the next if or ifelse
 * picks one to run by pushing a frame over its steps.
 */
#include "PostScriptCalculator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "Limits.h"
#include "PdfSyntax.h"
#include "Rounding.h"

namespace orv {

int64_t CalculatorInt(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // The range test is written negated so that NaN fails it too, since every comparison with NaN is
  // false; 2^63 is exact as a double and is the first value an int64_t cannot hold.
  if (!(value >= -kTwoTo63 && value < kTwoTo63)) throw EDecodeError(kInvalidOpText);
  // Most values are whole already (counts, indices, booleans).
  const auto whole = static_cast<int64_t>(value);
  // When the cast dropped a fraction, RoundHalfEven decides instead: 2.5 truncates to 2, which
  // differs from 2.5, and rounds to 2, while 3.5 rounds to 4.
  return static_cast<double>(whole) == value ? whole : RoundHalfEven(value);
}

namespace {

bool IsBrace(char c) { return c == '{' || c == '}'; }

// The program's tokens in order: braces alone, other tokens up to white
// space or a brace.
template <typename TSink>
void ForEachToken(std::string_view text, TSink&& sink) {
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && IsPDFWhiteSpace(text[pos])) ++pos;
    if (pos == text.size()) return;
    // A brace is a token of one character. For example, "1 2{add}" yields "1", "2", "{", "add" and
    // "}".
    size_t end = pos + 1;
    if (!IsBrace(text[pos])) {
      while (end < text.size() && !IsPDFWhiteSpace(text[end]) && !IsBrace(text[end])) ++end;
    }
    sink(text.substr(pos, end - pos));
    pos = end;
  }
}

double Degrees(double radians) { return radians * 180 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

double Atan(double numerator, double denominator) {
  double angle = Degrees(std::atan2(numerator, denominator));
  if (angle < 0) angle += 360;
  // Maps atan2's range of -180 to 180 degrees onto [0, 360): numerator -1 and denominator 0 give
  // -90 and then 270. A tiny negative angle plus 360 can round to exactly 360, which is folded
  // back to 0.
  return angle >= 360 ? 0 : angle;
}

double Divide(double a, double b) {
  if (b == 0) throw EDecodeError(kZeroDivideText);
  return a / b;
}

double IntDivide(int64_t a, int64_t b) {
  if (b == 0) throw EDecodeError(kZeroDivideText);
  if (b == -1) return -static_cast<double>(a);  // INT64_MIN / -1 has no 64-bit answer
  // C++ division truncates toward zero, so -7 idiv 2 gives -3.
  return static_cast<double>(a / b);
}

double IntModulo(int64_t a, int64_t b) {
  if (b == 0) throw EDecodeError(kZeroDivideText);
  // The remainder takes the dividend's sign (-7 mod 3 gives -1). A divisor of -1 always leaves 0
  // and avoids the overflow of INT64_MIN % -1.
  return b == -1 ? 0 : static_cast<double>(a % b);
}

double Logarithm(double b, double (*log)(double)) {
  if (b <= 0) throw EDecodeError(kInvalidOpText);
  return log(b);
}

double SquareRoot(double b) {
  if (b < 0) throw EDecodeError(kInvalidOpText);
  return std::sqrt(b);
}

// Zeros come in from either side; a shift past the width leaves nothing.
double BitShift(int64_t a, int64_t shift) {
  // Shifting a 64-bit value by 64 or more is undefined in C++, so those shifts are settled first.
  // The shift is done unsigned so that a right shift brings in zeros: -1 bitshift -60 gives 15.
  if (shift >= 64 || shift <= -64) return 0;
  const auto bits = static_cast<uint64_t>(a);
  return static_cast<double>(static_cast<int64_t>(shift >= 0 ? bits << shift : bits >> -shift));
}

}  // namespace

// The operators other than if and ifelse.
struct TCalculatorOperators {
  using TOperator = void (*)(TPostScriptCalculator&);

  static void Unary(TPostScriptCalculator& c, double (*f)(double)) { c.Push(f(c.Pop())); }
  static void Binary(TPostScriptCalculator& c, double (*f)(double, double)) {
    // The right operand is on top, so it is popped first: "5 2 sub" pops 2, then 5, and pushes 3.
    const double b = c.Pop();
    const double a = c.Pop();
    c.Push(f(a, b));
  }
  static void IntBinary(TPostScriptCalculator& c, double (*f)(int64_t, int64_t)) {
    // Both operands pass through CalculatorInt, so 2.5 becomes 2 and NaN raises before the
    // operator runs.
    const int64_t b = CalculatorInt(c.Pop());
    const int64_t a = CalculatorInt(c.Pop());
    c.Push(f(a, b));
  }

  // A count popped from the stack, limited to the values there are.
  static size_t PopCount(TPostScriptCalculator& c) {
    const int64_t n = CalculatorInt(c.Pop());
    // The count is clamped to INT32_MAX before the conversion and then to the depth. With "1 2 5
    // copy", only the two values present are copied, and a negative count copies nothing.
    return n <= 0 ? 0 : std::min(static_cast<size_t>(std::min<int64_t>(n, INT32_MAX)), c.Depth());
  }

  static void Copy(TPostScriptCalculator& c) {
    const size_t n = PopCount(c);
    // The values are copied out first because pushing onto stack_ while reading its own elements
    // could reallocate the vector under those iterators.
    const std::vector<double> top(c.stack_.end() - static_cast<std::ptrdiff_t>(n), c.stack_.end());
    for (double v : top) c.Push(v);
  }

  static void Index(TPostScriptCalculator& c) {
    const int64_t n = CalculatorInt(c.Pop());
    const bool inside = n >= 0 && static_cast<uint64_t>(n) < c.Depth();
    // An index past the visible values pushes 0, the same value that reads below the bottom give.
    c.Push(inside ? c.stack_[c.stack_.size() - 1 - static_cast<size_t>(n)] : 0);
  }

  static void Roll(TPostScriptCalculator& c) {
    const int64_t j = CalculatorInt(c.Pop());
    const size_t n = PopCount(c);
    if (n == 0) return;
    const auto width = static_cast<int64_t>(n);
    // The shift is normalised into [0, n) and the element at end - shift becomes the window's
    // first: "a b c 3 1 roll" gives "c a b", and with j = -1 the shift is 2, giving "b c a".
    const int64_t shift = ((j % width) + width) % width;
    std::rotate(c.stack_.end() - width, c.stack_.end() - shift, c.stack_.end());
  }

  static void Exch(TPostScriptCalculator& c) {
    const double b = c.Pop();
    const double a = c.Pop();
    c.Push(b);
    c.Push(a);
  }

  static void Dup(TPostScriptCalculator& c) {
    const double b = c.Pop();
    c.Push(b);
    c.Push(b);
  }

  static const std::unordered_map<std::string_view, TOperator>& Table();
};

const std::unordered_map<std::string_view, TCalculatorOperators::TOperator>& TCalculatorOperators::Table() {
  using C = TPostScriptCalculator;
  using O = TCalculatorOperators;
  // This function-local static is built once, on first use, and capture-less lambdas convert to
  // the TOperator function pointers it stores.
  static const std::unordered_map<std::string_view, TOperator> table = {
      {"add", [](C& c) { Binary(c, [](double a, double b) { return a + b; }); }},
      {"sub", [](C& c) { Binary(c, [](double a, double b) { return a - b; }); }},
      {"mul", [](C& c) { Binary(c, [](double a, double b) { return a * b; }); }},
      {"div", [](C& c) { Binary(c, Divide); }},
      {"idiv", [](C& c) { IntBinary(c, IntDivide); }},
      {"mod", [](C& c) { IntBinary(c, IntModulo); }},
      {"neg", [](C& c) { Unary(c, [](double b) { return -b; }); }},
      {"abs", [](C& c) { Unary(c, [](double b) { return std::fabs(b); }); }},
      {"ceiling", [](C& c) { Unary(c, [](double b) { return std::ceil(b); }); }},
      {"floor", [](C& c) { Unary(c, [](double b) { return std::floor(b); }); }},
      {"round", [](C& c) { Unary(c, [](double b) { return std::nearbyint(b); }); }},
      {"truncate", [](C& c) { Unary(c, [](double b) { return std::trunc(b); }); }},
      {"sqrt", [](C& c) { Unary(c, SquareRoot); }},
      {"sin", [](C& c) { Unary(c, [](double b) { return std::sin(Radians(b)); }); }},
      {"cos", [](C& c) { Unary(c, [](double b) { return std::cos(Radians(b)); }); }},
      {"atan", [](C& c) { Binary(c, Atan); }},
      {"exp", [](C& c) { Binary(c, [](double a, double b) { return std::pow(a, b); }); }},
      {"ln", [](C& c) { Unary(c, [](double b) { return Logarithm(b, std::log); }); }},
      {"log", [](C& c) { Unary(c, [](double b) { return Logarithm(b, std::log10); }); }},
      {"cvi", [](C& c) { Unary(c, [](double b) { return static_cast<double>(CalculatorInt(b)); }); }},
      {"cvr", [](C& c) { Unary(c, [](double b) { return b; }); }},
      {"eq", [](C& c) { Binary(c, [](double a, double b) { return a == b ? 1.0 : 0.0; }); }},
      {"ne", [](C& c) { Binary(c, [](double a, double b) { return a != b ? 1.0 : 0.0; }); }},
      {"gt", [](C& c) { Binary(c, [](double a, double b) { return a > b ? 1.0 : 0.0; }); }},
      {"ge", [](C& c) { Binary(c, [](double a, double b) { return a >= b ? 1.0 : 0.0; }); }},
      {"lt", [](C& c) { Binary(c, [](double a, double b) { return a < b ? 1.0 : 0.0; }); }},
      {"le", [](C& c) { Binary(c, [](double a, double b) { return a <= b ? 1.0 : 0.0; }); }},
      {"and", [](C& c) { IntBinary(c, [](int64_t a, int64_t b) { return static_cast<double>(a & b); }); }},
      {"or", [](C& c) { IntBinary(c, [](int64_t a, int64_t b) { return static_cast<double>(a | b); }); }},
      {"xor", [](C& c) { IntBinary(c, [](int64_t a, int64_t b) { return static_cast<double>(a ^ b); }); }},
      {"not", [](C& c) { c.Push(static_cast<double>(~CalculatorInt(c.Pop()))); }},
      {"bitshift", [](C& c) { IntBinary(c, BitShift); }},
      {"true", [](C& c) { c.Push(1); }},
      {"false", [](C& c) { c.Push(0); }},
      {"pop", [](C& c) { c.Pop(); }},
      {"exch", O::Exch},
      {"dup", O::Dup},
      {"copy", O::Copy},
      {"index", O::Index},
      {"roll", O::Roll},
  };
  return table;
}

void TPostScriptCalculator::Push(double value) {
  // Once the depth reaches the limit, the && makes a push hide the oldest value by raising bottom_
  // instead of erasing it. Only when bottom_ itself reaches the limit are all hidden values erased
  // in one pass, which spreads that cost over many pushes while the depth stays at the limit.
  if (Depth() >= limits::kMaxCalculatorStack && ++bottom_ == limits::kMaxCalculatorStack) {
    stack_.erase(stack_.begin(), stack_.begin() + static_cast<std::ptrdiff_t>(bottom_));
    bottom_ = 0;
  }
  stack_.push_back(value);
}

double TPostScriptCalculator::Pop() {
  // Popping an empty stack yields 0 and never raises, so stack underflow is not an error here.
  if (Depth() == 0) return 0;
  const double value = stack_.back();
  stack_.pop_back();
  return value;
}

TCalculatorProgram TCalculatorProgram::FromStream(std::string_view data) {
  // Producers often start the stream with a line break before the brace.
  while (!data.empty() && IsPDFWhiteSpace(data.front())) data.remove_prefix(1);
  if (!data.empty() && data.front() == '{') data.remove_prefix(1);
  // Example: "\n{ 1 add }\n" becomes " 1 add ". Without any "}", only the last byte is dropped.
  const size_t close = data.rfind('}');
  if (close != std::string_view::npos) {
    data = data.substr(0, close);
  } else if (!data.empty()) {
    data.remove_suffix(1);
  }
  return TCalculatorProgram(data);
}

TCalculatorProgram::TCalculatorProgram(std::string_view body) {
  std::vector<uint32_t> open;  // procedures not yet closed
  ForEachToken(body, [&](std::string_view token) {
    // Once tooLong_ is set, the remaining tokens are ignored.
    if (!tooLong_) Add(token, open);
  });
  // A program past the budget keeps no steps, so Run raises instead. Add also emptied open at that
  // point, so the loop below never indexes the cleared steps.
  if (tooLong_) steps_.clear();
  // A procedure left open runs to the program's end.
  for (uint32_t start : open) steps_[start].end = static_cast<uint32_t>(steps_.size());
}

void TCalculatorProgram::Add(std::string_view token, std::vector<uint32_t>& open) {
  if (token == "}") {
    // A closing brace with nothing open is ignored.
    if (!open.empty()) {
      steps_[open.back()].end = static_cast<uint32_t>(steps_.size());
      open.pop_back();
    }
    return;
  }
  // The budget is checked before each new step. A "}" adds no step, so it is not counted.
  if (steps_.size() == limits::kMaxCalculatorSteps) {
    tooLong_ = true;
    open.clear();
    return;
  }
  if (token == "{") {
    open.push_back(static_cast<uint32_t>(steps_.size()));
    steps_.push_back({TKind::Procedure});
  } else if (token[0] < 'a' || token[0] > 'z') {
    steps_.push_back({TKind::Number, 0, PDFStrToFloat(token)});
  } else if (token == "if" || token == "ifelse") {
    steps_.push_back({token == "if" ? TKind::If : TKind::IfElse});
  } else if (auto found = TCalculatorOperators::Table().find(token); found != TCalculatorOperators::Table().end()) {
    steps_.push_back({TKind::Operator, 0, 0, found->second});
  }
}

void TPostScriptCalculator::Run(const TCalculatorProgram& program) {
  using TKind = TCalculatorProgram::TKind;
  if (program.tooLong_) throw EDecodeError("Calculator program too long");
  const auto& steps = program.steps_;
  // The run starts with one frame covering the whole program.
  frames_.assign(1, {0, static_cast<uint32_t>(steps.size())});
  procedures_.clear();
  while (!frames_.empty()) {
    TFrame& frame = frames_.back();
    if (frame.next == frame.end) {
      frames_.pop_back();
      continue;
    }
    const uint32_t at = frame.next;
    const TCalculatorProgram::TStep& step = steps[at];
    // The next position is stored before the step runs because a push onto frames_ below may
    // reallocate the vector and leave frame dangling. A procedure step jumps past its own body,
    // which runs only when an if or ifelse picks it.
    frame.next = step.kind == TKind::Procedure ? step.end : at + 1;
    switch (step.kind) {
      case TKind::Number:
        Push(step.value);
        break;
      case TKind::Operator:
        step.op(*this);
        break;
      case TKind::Procedure:
        procedures_.push_back(at);
        break;
      case TKind::If:
      case TKind::IfElse: {
        // Only a value that rounds to 1 counts as true: 0.6 is true, and 2 is false.
        const bool condition = CalculatorInt(Pop()) == 1;
        const size_t needed = step.kind == TKind::If ? 1 : 2;
        // The first procedure met since the last if or ifelse is the one for true. In "{A} {B}
        // ifelse", true runs A and false runs B, while an if whose condition is false runs
        // nothing.
        if (procedures_.size() >= needed && (condition || needed == 2)) {
          const uint32_t chosen = procedures_[condition ? 0 : 1];
          // The new frame starts just after the Procedure step itself and ends at its recorded
          // end.
          frames_.push_back({chosen + 1, steps[chosen].end});
        }
        // Clearing the list ensures a procedure is never run twice, which keeps a run's work
        // within the program's length.
        procedures_.clear();
        break;
      }
    }
  }
}

}  // namespace orv
