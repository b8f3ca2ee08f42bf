#include "PostScriptCalculator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Limits.h"
#include "PdfSyntax.h"
#include "Rounding.h"

namespace orv {

int64_t CalculatorInt(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!(value >= -kTwoTo63 && value < kTwoTo63)) throw EDecodeError(kInvalidOpText);
  return RoundHalfEven(value);
}

namespace {

bool IsBrace(char c) { return c == '{' || c == '}'; }

// Program text read token by token. A procedure that if or ifelse runs is
// read next, before the rest, as if its text stood at the read position.
class TProgramReader {
 public:
  // extraWorkLeft: what the calculator may still read past
  // limits::kCalculatorPlainWork a run, spent as it is read.
  TProgramReader(std::string_view program, size_t& extraWorkLeft) : extraWorkLeft_(extraWorkLeft) {
    frames_.push_back({std::string(program), 0});
  }

  // False after the last token.
  bool Next(std::string& token) {
    while (!frames_.empty()) {
      TFrame& frame = frames_.back();
      const size_t start = frame.pos;
      while (frame.pos < frame.text.size() && IsPDFWhiteSpace(frame.text[frame.pos])) ++frame.pos;
      size_t end = frame.pos;
      if (end < frame.text.size() && IsBrace(frame.text[end])) {
        ++end;
      } else {
        while (end < frame.text.size() && !IsPDFWhiteSpace(frame.text[end]) && !IsBrace(frame.text[end])) ++end;
      }
      Charge(end - start);
      token.assign(frame.text, frame.pos, end - frame.pos);
      frame.pos = end;
      if (!token.empty()) return true;
      frames_.pop_back();
    }
    return false;
  }

  void Insert(std::string text) { frames_.push_back({std::move(text), 0}); }

 private:
  struct TFrame {
    std::string text;
    size_t pos;
  };

  void Charge(size_t bytes) {
    constexpr size_t kPlain = limits::kCalculatorPlainWork;
    const size_t before = work_;
    work_ += bytes;
    const size_t extra = std::max(work_, kPlain) - std::max(before, kPlain);
    const bool over = work_ > limits::kMaxCalculatorWork || extra > extraWorkLeft_;
    extraWorkLeft_ -= std::min(extra, extraWorkLeft_);
    if (over) throw EDecodeError("Calculator program too long");
  }

  std::vector<TFrame> frames_;
  size_t work_ = 0;
  size_t& extraWorkLeft_;
};

// The tokens up to the matching closing brace, each followed by a blank,
// the brace included.
std::string CollectProcedure(TProgramReader& reader) {
  std::string text;
  std::string token;
  int depth = 1;
  while (reader.Next(token)) {
    text += token;
    text += ' ';
    if (token == "{") ++depth;
    if (token == "}" && --depth == 0) break;
  }
  return text;
}

double Degrees(double radians) { return radians * 180 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

double Atan(double numerator, double denominator) {
  double angle = Degrees(std::atan2(numerator, denominator));
  if (angle < 0) angle += 360;
  return angle >= 360 ? 0 : angle;
}

double Divide(double a, double b) {
  if (b == 0) throw EDecodeError(kZeroDivideText);
  return a / b;
}

double IntDivide(int64_t a, int64_t b) {
  if (b == 0) throw EDecodeError(kZeroDivideText);
  if (b == -1) return -static_cast<double>(a);  // INT64_MIN / -1 has no 64-bit answer
  return static_cast<double>(a / b);
}

double IntModulo(int64_t a, int64_t b) {
  if (b == 0) throw EDecodeError(kZeroDivideText);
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
    const double b = c.Pop();
    const double a = c.Pop();
    c.Push(f(a, b));
  }
  static void IntBinary(TPostScriptCalculator& c, double (*f)(int64_t, int64_t)) {
    const int64_t b = CalculatorInt(c.Pop());
    const int64_t a = CalculatorInt(c.Pop());
    c.Push(f(a, b));
  }

  // A count popped from the stack, limited to the values there are.
  static size_t PopCount(TPostScriptCalculator& c) {
    const int64_t n = CalculatorInt(c.Pop());
    return n <= 0 ? 0 : std::min(static_cast<size_t>(std::min<int64_t>(n, INT32_MAX)), c.Depth());
  }

  static void Copy(TPostScriptCalculator& c) {
    const size_t n = PopCount(c);
    const std::vector<double> top(c.stack_.end() - static_cast<std::ptrdiff_t>(n), c.stack_.end());
    for (double v : top) c.Push(v);
  }

  static void Index(TPostScriptCalculator& c) {
    const int64_t n = CalculatorInt(c.Pop());
    const bool inside = n >= 0 && static_cast<uint64_t>(n) < c.Depth();
    c.Push(inside ? c.stack_[c.Depth() - 1 - static_cast<size_t>(n)] : 0);
  }

  static void Roll(TPostScriptCalculator& c) {
    const int64_t j = CalculatorInt(c.Pop());
    const size_t n = PopCount(c);
    if (n == 0) return;
    const auto width = static_cast<int64_t>(n);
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
  if (stack_.size() >= limits::kMaxCalculatorStack) stack_.pop_front();
  stack_.push_back(value);
}

double TPostScriptCalculator::Pop() {
  if (stack_.empty()) return 0;
  const double value = stack_.back();
  stack_.pop_back();
  return value;
}

std::string TPostScriptCalculator::ProgramBody(std::string_view data) {
  // Producers often start the stream with a line break before the brace.
  while (!data.empty() && IsPDFWhiteSpace(data.front())) data.remove_prefix(1);
  if (!data.empty() && data.front() == '{') data.remove_prefix(1);
  const size_t close = data.rfind('}');
  if (close != std::string_view::npos) {
    data = data.substr(0, close);
  } else if (!data.empty()) {
    data.remove_suffix(1);
  }
  return std::string(data);
}

void TPostScriptCalculator::Run(std::string_view program) {
  const auto& operators = TCalculatorOperators::Table();
  TProgramReader reader(program, extraWorkLeft_);
  std::vector<std::string> procedures;
  std::string token;
  while (reader.Next(token)) {
    if (token == "{") {
      procedures.push_back(CollectProcedure(reader));
    } else if (token == "}") {
      continue;
    } else if (token[0] < 'a' || token[0] > 'z') {
      Push(PDFStrToFloat(token));
    } else if (token == "if" || token == "ifelse") {
      const bool condition = CalculatorInt(Pop()) == 1;
      const size_t needed = token == "if" ? 1 : 2;
      if (procedures.size() >= needed && (condition || needed == 2))
        reader.Insert(std::move(procedures[condition ? 0 : 1]));
      procedures.clear();
    } else if (auto found = operators.find(token); found != operators.end()) {
      found->second(*this);
    }
  }
}

}  // namespace orv
