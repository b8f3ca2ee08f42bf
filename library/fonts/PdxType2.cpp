/*
 * Turns Type 2 charstrings into TType1Ops. Build clears the list, seeds it with hsbw(0,0), looks
 * the glyph up and hands it to a fresh TRun. TRun's Program gives each glyph program its own width
 * and stem state, while the operand stack, transient array, random sequence and operation budget
 * are shared across subroutines and accent parts. Run scans the bytes and sends numbers, escapes,
 * masks and one-byte operators to their readers, which take operands from the stack bottom and
 * append operations. The ended_ and returned_ flags unwind the nested Run calls.
 */
#include "PdxType2.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "CheckedMath.h"
#include "Limits.h"
#include "PdxFontConstants.h"

namespace orv::pdx {
namespace {

// Put and get accept indices 0 through 32; any other index is ignored.
constexpr size_t kTransientSlots = 33;
constexpr double kFixedOne = 65536.0;  // 16.16 numbers
// The depth given to the hflex, hflex1 and flex1 forms, which carry no depth operand; flex keeps
// its own.
constexpr double kFlexDepth = 50;

// One-byte operators; escaped ones are read in Escape.
enum class TOp : uint8_t {
  HStem = 1, VStem = 3, VMoveTo = 4, RLineTo = 5, HLineTo = 6, VLineTo = 7, RRCurveTo = 8,
  CallSubr = 10, Return = 11, Escape = 12, EndChar = 14, HStemHM = 18, HintMask = 19, CntrMask = 20,
  RMoveTo = 21, HMoveTo = 22, VStemHM = 23, RCurveLine = 24, RLineCurve = 25, VVCurveTo = 26,
  HHCurveTo = 27, ShortInt = 28, CallGSubr = 29, VHCurveTo = 30, HVCurveTo = 31,
};
enum class TEscOp : uint8_t {
  And = 3, Or = 4, Not = 5, Abs = 9, Add = 10, Sub = 11, Div = 12, Neg = 14, Eq = 15, Drop = 18,
  Put = 20, Get = 21, IfElse = 22, Random = 23, Mul = 24, Sqrt = 26, Dup = 27, Exch = 28, Index = 29,
  Roll = 30, HFlex = 34, Flex = 35, HFlex1 = 36, Flex1 = 37,
};

// The same sequence for every glyph, in (0, 1]: a font's random hints
// (the only use of the operator) then draw alike on every run.
class TRandom {
 public:
  double Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // The top 53 bits as a fraction of 2^53 lie in [0, 1); a zero becomes 1, which keeps the range
    // (0, 1].
    const double v = static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53);
    return v == 0 ? 1 : v;
  }

 private:
  uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

}  // namespace

int32_t TType2Interpreter::SubrBias(size_t count) {
  // For example, 200 subroutines give bias 107, so operand -107 calls subroutine 0; from 1240 the
  // bias is 1131, and from 33900 it is 32768.
  constexpr size_t kSmall = 1240, kMedium = 33900;
  return count < kSmall ? 107 : count < kMedium ? 1131 : 32768;
}

// One glyph: the operand stack, transient array and budget, shared by its
// subroutines and accent parts; each glyph program (the glyph, an accent
// part) has its own width and stem state.
class TType2Interpreter::TRun {
 public:
  TRun(TType2Interpreter& owner, TType1Ops& ops) : owner_(owner), ops_(ops) {}

  void Program(const TType2Glyph& glyph, int depth) {
    if (depth > limits::kMaxType2CallDepth) return;
    TProgramState state;
    // The caller's state and local list are saved and restored, so an accent part leaves its
    // caller's stem count and subroutines as they were.
    TProgramState* callerState = program_;
    const std::vector<std::string>* callerLocal = local_;
    program_ = &state;
    local_ = glyph.LocalSubrs;
    Run(glyph.Code, depth);
    program_ = callerState;
    local_ = callerLocal;
    // Clearing ended_ lets the caller go on after a part's endchar, so the Seac and the accent can
    // follow the base.
    ended_ = false;
  }

 private:
  struct TProgramState {
    bool widthPending = true;
    int32_t stems = 0;
  };

  // Ends at the end of the bytes, at return, or at endchar (which ends the
  // whole glyph program, as the format says).
  void Run(std::string_view s, int depth) {
    if (depth > limits::kMaxType2CallDepth) return;
    // The readers return the index of the last byte they consume, so the ++i moves past a whole
    // number or mask.
    for (size_t i = 0; i < s.size() && !ended_ && !returned_; ++i) {
      // The count is shared by the whole glyph and never reset, so once over the cap every later
      // Run, components included, ends at its first byte.
      if (++ops_count_ > limits::kMaxType2OpsPerGlyph) {
        ended_ = true;
        return;
      }
      const auto v = static_cast<uint8_t>(s[i]);
      // Bytes 32 to 255 and byte 28 start numbers; every other byte below 32 is an operator.
      if (v >= 32 || v == static_cast<uint8_t>(TOp::ShortInt)) {
        i = Number(s, i);
      } else if (v == static_cast<uint8_t>(TOp::Escape)) {
        // An escape that is the final byte is dropped.
        if (++i < s.size()) Escape(static_cast<TEscOp>(s[i]));
      } else if (v == static_cast<uint8_t>(TOp::HintMask) || v == static_cast<uint8_t>(TOp::CntrMask)) {
        i = Mask(s, i, v == static_cast<uint8_t>(TOp::HintMask));
      } else {
        Operator(static_cast<TOp>(v), depth);
      }
    }
    // Clearing returned_ here lets the calling Run continue after a subroutine's return.
    returned_ = false;
  }

  // Answers the index of the number's last byte; a number cut by the end
  // of the charstring is not pushed.
  size_t Number(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t v = b(i);
    // For example, 139 pushes 0, 32 pushes -107 and 246 pushes 107.
    if (v >= 32 && v <= 246) {
      Push(v - 139);
      return i;
    }
    // Byte 28 takes two more bytes, 255 takes four, 247 to 254 take one; a cut number returns
    // s.size(), which ends the caller's loop.
    const size_t extra = v == static_cast<uint8_t>(TOp::ShortInt) ? 2 : v == 255 ? 4 : 1;
    if (i + extra >= s.size()) return s.size();
    if (v == static_cast<uint8_t>(TOp::ShortInt)) {
      // Two big-endian bytes as a signed 16-bit value, so FF FF pushes -1.
      Push(static_cast<int16_t>(b(i + 1) << 8 | b(i + 2)));
    } else if (v == 255) {
      // A 16.16 value, so the bytes 00 01 80 00 push 1.5.
      Push(static_cast<int32_t>(uint32_t(b(i + 1)) << 24 | uint32_t(b(i + 2)) << 16 | uint32_t(b(i + 3)) << 8 |
                                b(i + 4)) /
           kFixedOne);
    } else if (v <= 250) {
      // 247 0 pushes 108 and 250 255 pushes 1131; 251 to 254 give the same magnitudes negated.
      Push((v - 247) * 256 + b(i + 1) + 108);
    } else {
      Push(-(v - 251) * 256 - b(i + 1) - 108);
    }
    return i + extra;
  }

  void Push(double v) {
    // Operands beyond kMaxType2Operands are dropped.
    if (stack_.size() < limits::kMaxType2Operands) stack_.push_back(v);
  }
  double PopTop() {
    // An empty stack yields 0, so arithmetic on too few operands reads zeros.
    if (stack_.empty()) return 0;
    const double v = stack_.back();
    stack_.pop_back();
    return v;
  }
  // The bottom operand of those not yet consumed by the current operator.
  double Next() { return bottom_ < stack_.size() ? stack_[bottom_++] : 0; }
  // Counts the operands from bottom_ to the top; once they run out, Next returns 0.
  size_t Left() const { return stack_.size() - std::min(bottom_, stack_.size()); }
  void Clear() {
    stack_.clear();
    bottom_ = 0;
  }
  // Drops the consumed bottom operands, keeping what is left.
  void Consume() {
    // After rrcurveto, operands past the last full curve stay on the stack for the next operator.
    stack_.erase(stack_.begin(), stack_.begin() + static_cast<std::ptrdiff_t>(std::min(bottom_, stack_.size())));
    bottom_ = 0;
  }

  // The first stack-clearing operator may find the advance width as an
  // extra bottom operand; it is not used.
  void TakeWidth(bool present) {
    // Each glyph program's width stays pending until an operator finds one present, so only the
    // first width found is skipped.
    if (program_->widthPending && present) {
      Next();
      program_->widthPending = false;
    }
  }

  void Emit(TType1OpKind kind, std::vector<double> args) { ops_.push_back({kind, std::move(args)}); }
  void Curve(double a, double b, double c, double d, double e, double f) {
    Emit(TType1OpKind::RRCurveTo, {a, b, c, d, e, f});
  }
  void Line(double dx, double dy) { Emit(TType1OpKind::RLineTo, {dx, dy}); }

  void Stems() {
    // Example: hstem with five operands and the width pending takes the first as the width and
    // emits two stems; an odd count after that drops its bottom operand.
    TakeWidth(Left() % 2 == 1);
    if (Left() % 2 == 1) Next();
    std::vector<double> args;
    while (Left() >= 2) {
      args.push_back(Next());
      args.push_back(Next());
      ++program_->stems;
    }
    // The stem count grows by one per pair and later sizes the mask bytes.
    if (!args.empty()) Emit(TType1OpKind::Hint, std::move(args));
    Clear();
  }

  // A hint or counter mask: one bit per stem, most significant first; an
  // implicit vstem comes first when operands remain.
  size_t Mask(std::string_view s, size_t i, bool hintMask) {
    // Operands left before a mask are stems that the mask must count, so they are read first.
    if (!stack_.empty()) Stems();
    // Example: 10 stems need 2 mask bytes; bits past the charstring's end read as 0.
    const size_t bytes = (static_cast<size_t>(program_->stems) + 7) / 8;
    std::vector<double> bits;
    for (int32_t k = 0; k < program_->stems; ++k) {
      const size_t at = i + 1 + static_cast<size_t>(k / 8);
      const uint8_t byte = at < s.size() ? static_cast<uint8_t>(s[at]) : 0;
      bits.push_back((byte >> (7 - k % 8)) & 1);
    }
    Emit(TType1OpKind::Hint, std::move(bits));
    // Returns the index of the last mask byte; hintmask always skips at least one byte, while
    // cntrmask with no stems skips none.
    return i + (hintMask ? std::max<size_t>(bytes, 1) : bytes);
  }

  void Move(double dx, double dy) {
    Emit(TType1OpKind::RMoveTo, {dx, dy});
    Clear();
  }

  void Operator(TOp op, int depth) {
    switch (op) {
      case TOp::HStem: case TOp::VStem: case TOp::HStemHM: case TOp::VStemHM: Stems(); break;
      case TOp::RMoveTo: {
        // rmoveto finds a width when its count is odd, as in [w, dx, dy]; hmoveto and vmoveto find
        // one when the count is even and nonzero, as in [w, dx].
        TakeWidth(Left() % 2 == 1);
        if (Left() % 2 == 1) Next();
        // dx is read in its own statement because the order in which arguments are evaluated is
        // unspecified.
        const double dx = Next();
        Move(dx, Next());
        break;
      }
      // The comma operator runs TakeWidth before Move, so Next reads past the width.
      case TOp::HMoveTo: TakeWidth(Left() % 2 == 0 && Left() > 0), Move(Next(), 0); break;
      case TOp::VMoveTo: TakeWidth(Left() % 2 == 0 && Left() > 0), Move(0, Next()); break;
      case TOp::RLineTo:
        while (Left() >= 2) {
          const double dx = Next();
          Line(dx, Next());
        }
        Clear();
        break;
      case TOp::HLineTo: case TOp::VLineTo:
        // Example: hlineto 10 20 30 emits the lines (10,0), (0,20), (30,0); vlineto starts
        // vertical.
        for (bool horizontal = op == TOp::HLineTo; Left() > 0; horizontal = !horizontal) {
          const double d = Next();
          horizontal ? Line(d, 0) : Line(0, d);
        }
        Clear();
        break;
      case TOp::RRCurveTo: CurvesWhile(6), Consume(); break;
      case TOp::RCurveLine: {
        // Curves are taken while eight or more operands remain, which leaves the last two for the
        // line: 14 operands make two curves and a line.
        CurvesWhile(8);
        const double dx = Next();
        Line(dx, Next());
        Clear();
        break;
      }
      case TOp::RLineCurve:
        // Lines are taken while eight or more operands remain, which leaves six for the final
        // curve: 10 operands make two lines and a curve.
        while (Left() >= 8) {
          const double dx = Next();
          Line(dx, Next());
        }
        CurvesWhile(6);
        Clear();
        break;
      case TOp::VVCurveTo: SameAxisCurves(false); break;
      case TOp::HHCurveTo: SameAxisCurves(true); break;
      case TOp::VHCurveTo: AlternatingCurves(false); break;
      case TOp::HVCurveTo: AlternatingCurves(true); break;
      // With no local subroutines, callsubr only pops its operand.
      case TOp::CallSubr: Call(local_, depth); break;
      case TOp::CallGSubr: Call(&owner_.globalSubrs_, depth); break;
      case TOp::Return: returned_ = true; break;
      case TOp::EndChar: EndChar(depth); break;
      default: break;  // reserved operators mean nothing here
    }
  }

  void CurvesWhile(size_t atLeast) {
    while (Left() >= atLeast && Left() >= 6) {
      double a[6];
      for (double& v : a) v = Next();
      Curve(a[0], a[1], a[2], a[3], a[4], a[5]);
    }
  }

  // hhcurveto (horizontal) and vvcurveto: an odd count starts with the
  // first curve's off-axis offset.
  void SameAxisCurves(bool horizontal) {
    // Example: hhcurveto 5 10 20 30 40 draws one curve (10,5), (20,30), (40,0); only the first
    // curve takes the extra offset.
    double first = Left() % 2 == 1 ? Next() : 0;
    while (Left() >= 4) {
      const double a = Next(), b = Next(), c = Next(), d = Next();
      if (horizontal) Curve(a, first, b, c, d, 0);
      else Curve(first, a, b, c, 0, d);
      first = 0;
    }
    Clear();
  }

  // hvcurveto and vhcurveto: curves that start horizontal and vertical by
  // turns; the last curve may take one more operand for its off-axis end.
  void AlternatingCurves(bool horizontal) {
    const size_t n = Left();
    // Counts of 4 or 5 plus a multiple of 8, or a multiple of 8 plus 0 or 1, are accepted; others,
    // such as 6, draw nothing and are cleared.
    if ((n >= 4 && (n - 4) % 8 <= 1) || n % 8 <= 1) {
      while (Left() >= 4) {
        const double a = Next(), b = Next(), c = Next(), d = Next();
        // The spare operand goes only to the curve after which exactly one operand remains, the
        // last.
        const double last = Left() == 1 ? Next() : 0;
        // Example: hvcurveto 10 20 30 40 gives the curve (10,0), (20,30), (0,40); the next curve
        // would start vertical.
        if (horizontal) Curve(a, 0, b, c, last, d);
        else Curve(0, a, b, c, d, last);
        horizontal = !horizontal;
      }
    }
    Clear();
  }

  void Call(const std::vector<std::string>* subrs, int depth) {
    // The top operand is the subroutine number; it is popped even when no call follows, and the
    // callee shares the rest of the stack.
    const double top = PopTop();
    if (!subrs || !std::isfinite(top)) return;
    // An operand beyond 32 bits names no subroutine; saturating keeps the sum in range.
    const int64_t index = int64_t{SaturateCast<int32_t>(top)} + SubrBias(subrs->size());
    if (index < 0 || index >= static_cast<int64_t>(subrs->size())) return;
    // The subroutine runs one level deeper; past kMaxType2CallDepth, Run returns at once.
    Run((*subrs)[static_cast<size_t>(index)], depth + 1);
  }

  // With four operands left (after a width), endchar draws a base glyph and
  // an accent named by their StandardEncoding codes.
  void EndChar(int depth) {
    // The top four operands are adx, ady and the base and accent codes; anything below them, such
    // as a width, is cleared unused.
    if (stack_.size() >= 4) {
      const size_t from = stack_.size() - 4;
      const double adx = stack_[from], ady = stack_[from + 1];
      const std::string base = StandardGlyphName(stack_[from + 2]), accent = StandardGlyphName(stack_[from + 3]);
      Clear();
      const TType2Glyph accentGlyph = accent.empty() ? TType2Glyph() : owner_.lookup_(accent);
      const TType2Glyph baseGlyph = base.empty() ? TType2Glyph() : owner_.lookup_(base);
      // Both parts must have charstrings, else only the closing EndChar is emitted.
      if (!accentGlyph.Code.empty() && !baseGlyph.Code.empty()) {
        Component(baseGlyph, depth);
        Emit(TType1OpKind::Seac, {0, adx, ady});
        Component(accentGlyph, depth);
      }
    }
    Clear();
    // EndChar is emitted whether or not an accent was drawn, and ended_ stops every Run of this
    // program.
    Emit(TType1OpKind::EndChar, {});
    ended_ = true;
  }

  void Component(const TType2Glyph& glyph, int depth) {
    // Each part gets fresh width and stem state but shares the stack, which is cleared after it.
    Program(glyph, depth + 1);
    Clear();
  }

  static std::string StandardGlyphName(double code) {
    // The StandardEncoding names are built once, on first use.
    static const TPdxGlyphNames names = [] {
      TPdxGlyphNames n;
      GetEncodingGlyphNames(TPdxEncodingType::Standard, n);
      return n;
    }();
    // Codes outside 0 to 255, NaN included, and .notdef give an empty name; a fractional code is
    // truncated.
    if (!(code >= 0 && code <= 255)) return {};
    const std::string& name = names[static_cast<size_t>(code)];
    return name == ".notdef" ? std::string() : name;
  }

  void Escape(TEscOp op);
  void Arithmetic(TEscOp op);
  void Flex(TEscOp op);

  TType2Interpreter& owner_;
  TType1Ops& ops_;
  TProgramState* program_ = nullptr;
  const std::vector<std::string>* local_ = nullptr;
  std::vector<double> stack_;
  size_t bottom_ = 0;
  std::array<double, kTransientSlots> transient_{};
  TRandom random_;
  int64_t ops_count_ = 0;
  bool ended_ = false, returned_ = false;
};

void TType2Interpreter::TRun::Escape(TEscOp op) {
  switch (op) {
    case TEscOp::HFlex: case TEscOp::Flex: case TEscOp::HFlex1: case TEscOp::Flex1: Flex(op); break;
    default: Arithmetic(op); break;
  }
}

void TType2Interpreter::TRun::Arithmetic(TEscOp op) {
  auto truth = [](bool v) { return v ? 1.0 : 0.0; };
  // Operands pop top first, so a b sub gives a - b; missing operands read 0, and division by zero
  // or the square root of a negative pushes 0.
  switch (op) {
    case TEscOp::And: { const double b = PopTop(), a = PopTop(); Push(truth(a != 0 && b != 0)); break; }
    case TEscOp::Or: { const double b = PopTop(), a = PopTop(); Push(truth(a != 0 || b != 0)); break; }
    case TEscOp::Not: Push(truth(PopTop() == 0)); break;
    case TEscOp::Abs: Push(std::fabs(PopTop())); break;
    case TEscOp::Add: { const double b = PopTop(), a = PopTop(); Push(a + b); break; }
    case TEscOp::Sub: { const double b = PopTop(), a = PopTop(); Push(a - b); break; }
    case TEscOp::Div: { const double b = PopTop(), a = PopTop(); Push(b == 0 ? 0 : a / b); break; }
    case TEscOp::Mul: { const double b = PopTop(), a = PopTop(); Push(a * b); break; }
    case TEscOp::Neg: Push(-PopTop()); break;
    case TEscOp::Eq: { const double b = PopTop(), a = PopTop(); Push(truth(a == b)); break; }
    case TEscOp::Drop: PopTop(); break;
    case TEscOp::Sqrt: { const double a = PopTop(); Push(a < 0 ? 0 : std::sqrt(a)); break; }
    case TEscOp::Dup: { const double a = PopTop(); Push(a), Push(a); break; }
    case TEscOp::Exch: { const double b = PopTop(), a = PopTop(); Push(b), Push(a); break; }
    case TEscOp::Random: Push(random_.Next()); break;
    case TEscOp::Put: {
      // The index is on top with the value below it, as in v i put; an index outside 0 to 32
      // stores nothing.
      const double i = PopTop(), v = PopTop();
      if (i >= 0 && i < kTransientSlots) transient_[static_cast<size_t>(i)] = v;
      break;
    }
    case TEscOp::Get: {
      const double i = PopTop();
      // An out-of-range get pushes nothing.
      if (i >= 0 && i < kTransientSlots) Push(transient_[static_cast<size_t>(i)]);
      break;
    }
    case TEscOp::IfElse: {
      // s1 s2 v1 v2 ifelse pushes s2 when v1 > v2, else s1.
      const double z = PopTop(), y = PopTop(), x = PopTop(), w = PopTop();
      Push(y > z ? x : w);
      break;
    }
    case TEscOp::Index: {
      const double i = PopTop();
      // Counted from the top after i is popped, so a b c 1 index pushes b; a negative or
      // non-finite i copies the top, and one too deep pushes 0.
      const double below = std::isfinite(i) && i > 0 ? i : 0;
      if (below < static_cast<double>(stack_.size())) Push(stack_[stack_.size() - 1 - static_cast<size_t>(below)]);
      else Push(0);
      break;
    }
    case TEscOp::Roll: {
      const double j = PopTop(), n = PopTop();
      // n must lie between 1 and the stack size; j may be negative.
      if (!(n >= 1 && n <= static_cast<double>(stack_.size())) || !std::isfinite(j)) break;
      const auto count = static_cast<int64_t>(n);
      // Example: a b c 3 1 roll gives c a b, and j = -1 gives b c a.
      const int64_t shift = (static_cast<int64_t>(std::fmod(j, n)) + count) % count;
      const auto first = stack_.end() - count;
      std::rotate(first, stack_.end() - shift, stack_.end());
      break;
    }
    default: break;  // unlisted escapes do nothing
  }
}

// The flex family: two curves in one operation, the depth not used.
void TType2Interpreter::TRun::Flex(TEscOp op) {
  std::array<double, 13> a{};
  // flex, hflex, hflex1 and flex1 take 13, 7, 9 and 11 operands; missing ones read 0.
  const size_t taken = op == TEscOp::Flex ? 13 : op == TEscOp::HFlex ? 7 : op == TEscOp::HFlex1 ? 9 : 11;
  for (size_t k = 0; k < taken; ++k) a[k] = Next();
  std::vector<double> d;
  if (op == TEscOp::Flex) {
    d.assign(a.begin(), a.end());
  } else if (op == TEscOp::HFlex) {
    // Both hflex curves start and end flat, and the second falls back by the first's dy2.
    d = {a[0], 0, a[1], a[2], a[3], 0, a[4], 0, a[5], -a[2], a[6], 0, kFlexDepth};
  } else if (op == TEscOp::HFlex1) {
    // hflex1 returns to the starting y by ending with the negated sum of its dy values.
    d = {a[0], a[1], a[2], a[3], a[4], 0, a[5], 0, a[6], a[7], a[8], -(a[1] + a[3] + a[7]), kFlexDepth};
  } else {
    double dx = 0, dy = 0;
    // flex1 sums the five deltas; the larger axis takes the last operand and the other returns to
    // the start, so a total dx of 100 and dy of 5 gives a last point (a[10], -5).
    for (size_t k = 0; k < 10; k += 2) dx += a[k], dy += a[k + 1];
    d.assign(a.begin(), a.begin() + 10);
    if (std::fabs(dx) > std::fabs(dy)) d.insert(d.end(), {a[10], -dy});
    else d.insert(d.end(), {-dx, a[10]});
    d.push_back(kFlexDepth);
  }
  // Every form becomes T2Flex with twelve deltas and a depth.
  Emit(TType1OpKind::T2Flex, std::move(d));
  Clear();
}

bool TType2Interpreter::Build(const std::string& glyphName, TType1Ops& ops) {
  ops.clear();
  // hsbw(0,0) is added before the lookup, so ops hold it even when false is returned; Type 2
  // widths are skipped and never emitted.
  ops.push_back({TType1OpKind::Hsbw, {0, 0}});
  const TType2Glyph glyph = lookup_(glyphName);
  if (glyph.Code.empty()) return false;
  // The run appends to ops in place; true is returned even when the program stops early at the
  // budget or the depth cap.
  TRun(*this, ops).Program(glyph, 0);
  return true;
}

}  // namespace orv::pdx
