#include "PostScriptCalculator.h"

#include <gtest/gtest.h>

#include <string>

#include "Limits.h"

namespace orv {
namespace {

TEST(PostScriptCalculatorLimits, TheStackKeepsItsNewestValues) {
  TPostScriptCalculator calculator;
  std::string program = "7";
  for (size_t i = 0; i < limits::kMaxCalculatorStack + 50; ++i) program += " 1";
  calculator.Run(TCalculatorProgram(program));
  EXPECT_EQ(calculator.Depth(), limits::kMaxCalculatorStack);
  calculator.Run(TCalculatorProgram("1000000000 copy 2000000000 index"));
  EXPECT_EQ(calculator.Depth(), limits::kMaxCalculatorStack);
  calculator.Run(TCalculatorProgram("2147483647 2147483647 roll"));
  EXPECT_EQ(calculator.Depth(), limits::kMaxCalculatorStack - 2) << "roll took its two operands";
  EXPECT_EQ(calculator.Pop(), 1);
}

// The program is read once: procedures nested thousands deep cost their
// length, and a run never spends what later runs may take.
TEST(PostScriptCalculatorLimits, NestedProceduresRunOnceEachTime) {
  std::string program;
  for (int i = 0; i < 4000; ++i) program += "1 { ";
  program += "7";
  for (int i = 0; i < 4000; ++i) program += " } if";
  const TCalculatorProgram nested(program);
  TPostScriptCalculator calculator;
  for (int run = 0; run < 1000; ++run) {
    ASSERT_NO_THROW(calculator.Run(nested)) << "run " << run;
    ASSERT_EQ(calculator.Pop(), 7) << "run " << run;
  }
}

// A program of more steps than the bound fails every run; at the bound it
// runs every time.
TEST(PostScriptCalculatorLimits, ProgramsPastTheirStepsFail) {
  std::string program;
  for (size_t i = 0; i < limits::kMaxCalculatorSteps / 2; ++i) program += "dup pop ";
  const TCalculatorProgram fits(program);
  const TCalculatorProgram over(program + "dup");
  TPostScriptCalculator calculator;
  for (int run = 0; run < 3; ++run) ASSERT_NO_THROW(calculator.Run(fits)) << "run " << run;
  EXPECT_THROW(calculator.Run(over), EDecodeError);
}

}  // namespace
}  // namespace orv
