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
  calculator.Run(program);
  EXPECT_EQ(calculator.Depth(), limits::kMaxCalculatorStack);
  calculator.Run("1000000000 copy 2000000000 index");
  EXPECT_EQ(calculator.Depth(), limits::kMaxCalculatorStack);
  calculator.Run("2147483647 2147483647 roll");
  EXPECT_EQ(calculator.Depth(), limits::kMaxCalculatorStack - 2) << "roll took its two operands";
  EXPECT_EQ(calculator.Pop(), 1);
}

TEST(PostScriptCalculatorLimits, ProceduresThatReadThemselvesAgainAreCutOff) {
  // Every level of nesting rereads everything inside it: quadratic work.
  std::string program;
  for (int i = 0; i < 4000; ++i) program += "1 { ";
  for (int i = 0; i < 4000; ++i) program += "} if ";
  TPostScriptCalculator calculator;
  EXPECT_THROW(calculator.Run(program), EDecodeError);
  TPostScriptCalculator small;
  EXPECT_NO_THROW(small.Run(program.substr(0, 20 * 4) + program.substr(program.size() - 20 * 5)));
}

// Runs past the plain work share one budget over the calculator's life:
// once it is spent, only runs within the plain work pass.
TEST(PostScriptCalculatorLimits, CostlyRunsShareOneBudget) {
  // A run reads the blanks before its one number.
  const std::string costly = std::string(1u << 20, ' ') + "1";
  const size_t allowed = limits::kMaxCalculatorExtraWork / (costly.size() - limits::kCalculatorPlainWork);
  TPostScriptCalculator calculator;
  for (size_t i = 0; i < allowed; ++i) ASSERT_NO_THROW(calculator.Run(costly)) << "run " << i;
  EXPECT_THROW(calculator.Run(costly), EDecodeError);
  const std::string plain = std::string(limits::kCalculatorPlainWork - 1, ' ') + "1";
  EXPECT_NO_THROW(calculator.Run(plain));
  EXPECT_THROW(calculator.Run(" " + plain), EDecodeError);
  EXPECT_NO_THROW(TPostScriptCalculator().Run(" " + plain)) << "another calculator has a budget of its own";
}

}  // namespace
}  // namespace orv
