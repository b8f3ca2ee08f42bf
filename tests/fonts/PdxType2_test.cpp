/*
 * Tests Type 2 (CFF) charstring interpretation by loading a built CFF font into TPDFType1Decoder
 * with LoadCFF, decoding one glyph with GetCommands and comparing CommandsText. Each expected text
 * starts with hsbw(0,0) and shows operators in the same typed form the Type 1 tests use. Other
 * tests cover subroutine bias by list size, return and endchar inside subroutines, the call-depth
 * cap and per-glyph budget (including an accent built on itself), per-glyph resetting of random,
 * and damaged charstrings.
 */
#include "PdxType2.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "CFFBuilder.h"
#include "Limits.h"
#include "PdxType1.h"

namespace orv::pdx {
namespace {

// The operations of glyph "g" of a font that also has A and acute (for
// accents) and the given local subroutines.
std::string Commands(const std::string& charstring, const std::vector<std::string>& subrs = {}) {
  // Glyph "g" holds the charstring under test. ".notdef" comes first, and "A" and "acute" are
  // there for the accented endchar rows.
  orvtest::TCFFFont font;
  font.Glyphs = {{".notdef", "endchar"},
                 {"g", charstring},
                 {"A", "0 0 rmoveto 10 0 rlineto endchar"},
                 {"acute", "5 5 rmoveto endchar"}};
  font.LocalSubrs = subrs;
  TPDFType1Decoder decoder;
  // Each call builds and loads a fresh font, so rows share no interpreter state.
  EXPECT_TRUE(decoder.LoadCFF(font.Build()));
  decoder.GetCommands("g");
  return decoder.CommandsText();
}

// Rows are a charstring, the expected text and the reason. In the hintmask row, two hstem pairs
// plus eight pairs counted as an implicit vstem make ten stems. That needs two mask bytes, and #ff
// #40 read bit by bit gives 1,1,1,1,1,1,1,1,0,1.
TEST(PdxType2, OperatorsBecomeOutlineOperations) {
  const struct {
    const char* charstring;
    const char* commands;
    const char* why;
  } rows[] = {
      {"500 100 50 rmoveto", "hsbw(0,0) rmoveto(100,50)", "a width before the first move is dropped"},
      {"100 50 rmoveto 20 30 hmoveto", "hsbw(0,0) rmoveto(100,50) rmoveto(30,0)",
       "without a width the width stays pending for a later operator"},
      {"0.5 -1000 rmoveto 2000 1 rlineto", "hsbw(0,0) rmoveto(0.5,-1000) rlineto(2000,1)",
       "16.16, three-byte and two-byte numbers"},
      {"1 2 3 hlineto 1 2 vlineto", "hsbw(0,0) rlineto(1,0) rlineto(0,2) rlineto(3,0) rlineto(0,1) rlineto(2,0)",
       "one-axis lines alternate"},
      {"10 20 30 40 hvcurveto 10 20 30 40 50 vhcurveto",
       "hsbw(0,0) rrcurveto(10,0,20,30,0,40) rrcurveto(0,10,20,30,40,50)",
       "a single one-axis curve, the fifth operand its last offset"},
      {"1 2 3 4 5 6 7 8 vhcurveto", "hsbw(0,0) rrcurveto(0,1,2,3,4,0) rrcurveto(5,0,6,7,0,8)",
       "eight operands: a vertical then a horizontal start"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 hvcurveto",
       "hsbw(0,0) rrcurveto(1,0,2,3,0,4) rrcurveto(0,5,6,7,8,0) rrcurveto(9,0,10,11,13,12)",
       "a first curve of four, then a pair with a last offset"},
      {"5 1 2 3 4 hhcurveto 5 1 2 3 4 vvcurveto", "hsbw(0,0) rrcurveto(1,5,2,3,4,0) rrcurveto(5,1,2,3,0,4)",
       "an odd count starts with the off-axis offset"},
      {"1 2 3 4 5 6 7 8 rcurveline 1 2 3 4 5 6 7 8 rlinecurve",
       "hsbw(0,0) rrcurveto(1,2,3,4,5,6) rlineto(7,8) rlineto(1,2) rrcurveto(3,4,5,6,7,8)", "mixed lines and curves"},
      {"0 0 rmoveto 100 100 20 100 100 100 100 hflex",
       "hsbw(0,0) rmoveto(0,0) t2flex(100,0,100,20,100,0,100,0,100,-20,100,0,50)",
       "hflex returns to the starting height"},
      {"10 5 10 5 10 0 10 -5 10 -4 7 flex1", "hsbw(0,0) t2flex(10,5,10,5,10,0,10,-5,10,-4,7,-1,50)",
       "flex1 ends on the axis its moves mostly follow"},
      {"10 0 div 5 add 7 rmoveto", "hsbw(0,0) rmoveto(5,7)", "a divisor of 0 gives 0"},
      {"7 32 put 9 33 put 32 get 33 get 1 rmoveto", "hsbw(0,0) rmoveto(7,1)",
       "the transient array has slots 0 to 32"},
      {"0 0 rmoveto 5 0 index rlineto", "hsbw(0,0) rmoveto(0,0) rlineto(5,5)", "index 0 copies the top"},
      {"1 2 3 3 -1 roll 4 5 6 rrcurveto", "hsbw(0,0) rrcurveto(2,3,1,4,5,6)", "roll by -1 moves down"},
      {"1 2 3 3 1 roll 4 5 6 rrcurveto", "hsbw(0,0) rrcurveto(3,1,2,4,5,6)", "roll by 1 moves up"},
      {"1 2 3 4 ifelse 1 2 4 3 ifelse rmoveto", "hsbw(0,0) rmoveto(1,2)", "ifelse picks by comparing the last two"},
      {"1 0 and 1 0 or 0 not 3 -2 abs eq rlineto rlineto", "hsbw(0,0) rlineto(0,1) rlineto(1,0)",
       "logic and comparison push 1 or 0"},
      {"op16 10 20 rmoveto", "hsbw(0,0) rmoveto(10,20)", "a reserved operator does nothing"},
      {"10 20 30 40 hstem 0 5 10 5 20 5 30 5 40 5 50 5 60 5 70 5 hintmask #ff #40 10 20 rmoveto",
       "hsbw(0,0) hint(10,20,30,40) hint(0,5,10,5,20,5,30,5,40,5,50,5,60,5,70,5) hint(1,1,1,1,1,1,1,1,0,1) "
       "rmoveto(10,20)",
       "ten stems take two mask bytes, the implicit vstem counted"},
      {"0 10 hstem -107 callsubr", "hsbw(0,0) hint(0,10) hint(1) rmoveto(10,20)",
       "a mask in a subroutine counts the calling glyph's stems"},
      {"endchar 10 20 rmoveto", "hsbw(0,0) endchar", "endchar ends the glyph"},
      {"0 0 rmoveto 100 50 65 194 endchar",
       "hsbw(0,0) rmoveto(0,0) rmoveto(0,0) rlineto(10,0) endchar seac(0,100,50) rmoveto(5,5) endchar endchar",
       "endchar with four operands draws the base and the accent"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Commands(row.charstring, {"hintmask #80 10 20 rmoveto return"}), row.commands) << row.why;
}

// The bias is 107 below 1240 subroutines, 1131 below 33900, and 32768 from 33900 on.
TEST(PdxType2, SubroutineBiasFollowsTheListSize) {
  EXPECT_EQ(TType2Interpreter::SubrBias(0), 107);
  EXPECT_EQ(TType2Interpreter::SubrBias(1239), 107);
  EXPECT_EQ(TType2Interpreter::SubrBias(1240), 1131);
  EXPECT_EQ(TType2Interpreter::SubrBias(33899), 1131);
  EXPECT_EQ(TType2Interpreter::SubrBias(33900), 32768);
  std::vector<std::string> subrs(1240, "return");
  subrs[0] = "1 2 rlineto return";
  // With exactly 1240 subroutines the bias is 1131, so -1131 calls subroutine 0 and no other
  // subroutine runs.
  EXPECT_EQ(Commands("-1131 callsubr", subrs), "hsbw(0,0) rlineto(1,2)");
}

TEST(PdxType2, ReturnEndsTheSubroutineAndEndcharTheGlyph) {
  EXPECT_EQ(Commands("-107 callsubr 5 6 rlineto", {"1 2 rlineto return 3 4 rlineto"}),
            "hsbw(0,0) rlineto(1,2) rlineto(5,6)");
  // An endchar reached inside a subroutine stops the whole glyph, so the caller's rlineto after
  // the call never runs.
  EXPECT_EQ(Commands("-107 callsubr 5 6 rlineto", {"1 2 rlineto endchar"}), "hsbw(0,0) rlineto(1,2) endchar")
      << "an endchar in a subroutine ends its caller too";
}

size_t CountOf(const std::string& text, const std::string& word) {
  size_t n = 0;
  // Advancing by one from each hit counts every occurrence, overlapping ones included.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(PdxType2, RecursionStopsAtTheDepthCapAndTheBudget) {
  // A subroutine calling itself runs at depths 1 to the cap.
  EXPECT_EQ(CountOf(Commands("-107 callsubr", {"0 1 rlineto -107 callsubr return"}), "rlineto"),
            size_t(limits::kMaxType2CallDepth));
  // A subroutine calling itself thirty times would run 30^10 times.
  std::string fanOut = "0 1 rlineto";
  for (int k = 0; k < 30; ++k) fanOut += " -107 callsubr";
  const std::string budgeted = Commands("-107 callsubr", {fanOut});
  // Fanning out thirty ways per level lets the budget, not the depth cap, end the run: well over
  // 1000 lines survive, but fewer than the budget.
  EXPECT_GT(CountOf(budgeted, "rlineto"), 1000u);
  EXPECT_LT(CountOf(budgeted, "rlineto"), size_t(limits::kMaxType2OpsPerGlyph));
  // An accent whose base is the glyph itself.
  orvtest::TCFFFont font;
  // Both accent codes are 65, so the base and the accent are "A" itself and each run starts the
  // same accent again.
  font.Glyphs = {{".notdef", "endchar"}, {"A", "0 0 rmoveto 0 0 65 65 endchar"}};
  TPDFType1Decoder decoder;
  decoder.LoadCFF(font.Build());
  decoder.GetCommands("A");
  EXPECT_GT(CountOf(decoder.CommandsText(), "rmoveto"), size_t(limits::kMaxType2CallDepth));
  // The self-accent draws more moves than the call-depth cap, yet its operations stay under the
  // per-glyph budget.
  EXPECT_LT(decoder.Commands().size(), size_t(limits::kMaxType2OpsPerGlyph));
}

// Random must restart for each glyph: the same charstring twice, and two glyphs in one decoder,
// give identical output.
TEST(PdxType2, RandomIsTheSameSequenceForEveryGlyph) {
  const std::string a = Commands("random 1000 mul random 1000 mul rmoveto");
  EXPECT_EQ(a, Commands("random 1000 mul random 1000 mul rmoveto"));
  orvtest::TCFFFont font;
  font.Glyphs = {{".notdef", "endchar"}, {"a", "random 1000 mul 0 rmoveto"}, {"b", "random 1000 mul 0 rmoveto"}};
  TPDFType1Decoder decoder;
  decoder.LoadCFF(font.Build());
  decoder.GetCommands("a");
  const std::string first = decoder.CommandsText();
  decoder.GetCommands("b");
  EXPECT_EQ(decoder.CommandsText(), first);
  // Two operations, hsbw and rmoveto; the rmoveto's x is random times 1000, expected in (0, 1000].
  ASSERT_EQ(decoder.Commands().size(), 2u);
  const double drawn = decoder.Commands()[1].Args[0];
  EXPECT_GT(drawn, 0);
  EXPECT_LE(drawn, 1000);
}

// Damaged charstrings end early or read missing values as 0 instead of failing. 32767 squared
// three times is about 1.3e36, past 2^63, and its negative lies below -2^63.
TEST(PdxType2, DamagedCharstringsEndWithoutFault) {
  const struct {
    const char* charstring;
    const char* commands;
    const char* why;
  } rows[] = {
      {"10 20 rmoveto #1c #01", "hsbw(0,0) rmoveto(10,20)", "a number cut by the end is not pushed"},
      {"rlineto rrcurveto 5 rmoveto", "hsbw(0,0) rmoveto(0,0)", "missing operands read 0 (the 5 is a width)"},
      {"#0c", "hsbw(0,0)", "an escape without its second byte"},
      {"0 10 hstem hintmask", "hsbw(0,0) hint(0,10) hint(0)", "a mask beyond the end reads 0"},
      {"1 callsubr 99 callgsubr 5 5 rmoveto", "hsbw(0,0) rmoveto(5,5)", "missing subroutines add nothing"},
      {"32767 dup mul dup mul dup mul callsubr 5 5 rmoveto", "hsbw(0,0) rmoveto(5,5)",
       "a subroutine number past 2^63 names none"},
      {"-32767 dup mul dup mul dup mul neg callgsubr 5 5 rmoveto", "hsbw(0,0) rmoveto(5,5)",
       "nor one below -2^63"},
      {"0 0 rmoveto 1 2 250 251 endchar", "hsbw(0,0) rmoveto(0,0) endchar",
       "accent parts the font lacks draw nothing"},
  };
  for (const auto& row : rows) EXPECT_EQ(Commands(row.charstring), row.commands) << row.why;
}

}  // namespace
}  // namespace orv::pdx
