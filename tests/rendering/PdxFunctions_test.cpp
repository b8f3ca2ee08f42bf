/*
 * Tests TPDFFunction creation and evaluation for sampled, exponential, stitching and calculator
 * functions built through ObjectFixture, which parses objects, defines numbered ones for
 * references and wraps data as function streams. Table-driven tests give inputs and expected
 * outputs per row, each row with a fresh fixture. The other tests check the inputs Evaluate writes
 * back, which objects make functions, how a calculator's stack persists, which arithmetic raises
 * EDecodeError and how TPDFFunctionBudget bounds self-referencing and shared sub-functions.
 */
#include "PdxFunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Limits.h"
#include "ObjectFixture.h"

namespace orv::pdx {
namespace {

// Takes the inputs by value because Evaluate may write back into them, as the clipping test shows;
// the caller's vector stays as it was.
std::vector<double> Evaluated(TPDFFunction& function, std::vector<double> inputs) {
  std::vector<double> outputs;
  function.Evaluate(inputs, outputs);
  return outputs;
}

// Asserts on the sizes first, so the loop never reads past the end of actual; each output must
// then lie within 1e-9 of its expected value.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, const std::string& why) {
  ASSERT_EQ(actual.size(), expected.size()) << why;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << why << ", output " << i;
}

TEST(PdxFunctions, DictionaryFunctionsFollowTheirTypes) {
  struct Row {
    std::string dictionary;
    std::string data;
    std::vector<double> inputs;
    std::vector<double> expected;
    const char* why;
  };
  // Two 8-bit samples over a one-input Domain; paired with the bytes 0x00 and 0xFF, they read 0
  // and 1 after scaling by 255.
  const std::string sampled =
      "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>";
  const std::string twoSamples("\x00\xff", 2);
  // Worked rows: in the Decode row, the byte 0x3C read at input 1 gives the 4-bit sample 12,
  // Decode [0 15] keeps it at 12, and Range [0 10] clips it to 10. In the two-input row, (0, 1)
  // picks index 0 + 1 × 2 = 2, the byte 0x80, so 128/255. In the stitching rows, input 0.5 falls
  // in the second subdomain, object 2, which gives 5.
  const std::vector<Row> rows = {
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0 0] /N 1 >>", "", {0.25}, {0.25, 0, 0}, "exponential"},
      {"<< /FunctionType 2 /Domain [0 1] /N 2 >>", "", {0.5}, {0.25}, "C0 [0] and C1 [1] by default"},
      {"<< /FunctionType 2 /Domain [0 1] /N 1 >>", "", {3}, {3}, "the input is not clipped to the Domain"},
      {"<< /FunctionType 2 /Domain [0 1] /Range [0 1 0 1 0 1] /N 1 >>", "", {0.5}, {0.5, 0, 0},
       "a C0 shorter than the Range reads 0 past its end"},
      {sampled, twoSamples, {0.5}, {0}, "the nearest sample: 0.5 rounds to the even 0"},
      {sampled, twoSamples, {0.51}, {1}, "above the middle, the second sample"},
      {sampled, twoSamples, {7}, {1}, "the input is clipped to the Domain"},
      {sampled, std::string(1, '\xff'), {1}, {0}, "bits past the data read 0"},
      {"<< /FunctionType 0 /Domain [0 1] /Range [0 10] /Size [2] /BitsPerSample 4 /Decode [0 15] >>",
       std::string(1, '\x3c'), {1}, {10}, "Decode scales the 4-bit sample 12, the Range clips it"},
      {"<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample 8 >>",
       std::string("\x00\x40\x80\xff", 4), {0, 1}, {128.0 / 255}, "the second input strides by the first size"},
      {"<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 32 >>",
       std::string("\0\0\0\0\xff\xff\xff\xff", 8), {1}, {1}, "32-bit samples scale by 2^32 - 1"},
      {"<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [4000000000 4000000000] /BitsPerSample 8 >>",
       twoSamples, {1, 1}, {0},
       "a sample index beyond any data reads 0"},
      {"<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Range [0 10] /Functions [1 0 R 2 0 R] >>",
       "", {0.5}, {5}, "the second subdomain starts at the bound"},
      {"<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Range [0 10] /Functions [1 0 R 2 0 R] >>",
       "", {1}, {5}, "the last subdomain is closed"},
      {"<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Range [0 10] /Functions [1 0 R 2 0 R] >>", "", {0.25}, {0},
       "the first subdomain, Encode 0 1 by default"},
      {"<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Range [0 10] /Functions [1 0 R 3 0 R] >>", "", {0.75}, {0},
       "a missing sub-function leaves the outputs as they are"},
      {"<< /FunctionType 3 /Domain [0 1] /Range [0 10] /Functions [1 0 R 2 0 R] >>", "", {0.75}, {0},
       "no Bounds: no subdomain has both its bounds"},
      {"<< /FunctionType 3 /Domain [0 1] /Bounds [1] /Encode [0 1 0.5 1] /Range [0 10] /Functions [1 0 R 4 0 R] >>",
       "", {1}, {0.5}, "a subdomain of no width maps to the start of its encoding"},
  };
  // Each row gets its own fixture, so objects defined for one row never carry into the next.
  for (const Row& row : rows) {
    orvtest::ObjectFixture fixture;
    // Objects 1, 2 and 4 are the sub-functions the stitching rows name: constant 0, constant 5 and
    // the identity. Object 3 is left undefined for the row with a missing sub-function.
    fixture.Define(1, fixture.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] >>"));
    fixture.Define(2, fixture.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [5] /C1 [5] >>"));
    fixture.Define(4, fixture.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] >>"));
    auto function = fixture.Function(row.dictionary, row.data);
    ASSERT_TRUE(function) << row.why;
    std::vector<double> outputs;
    // A throw stops the test here instead of going on to compare an empty output vector.
    ASSERT_NO_THROW(outputs = Evaluated(*function, row.inputs)) << row.why;
    ExpectNear(outputs, row.expected, row.why);
  }
}

TEST(PdxFunctions, SampledAndStitchingFunctionsWriteTheirInputBack) {
  orvtest::ObjectFixture fixture;
  fixture.Define(1, fixture.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] >>"));
  auto sampled = fixture.Function("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>",
                                  std::string("\0\xff", 2));
  std::vector<double> inputs = {4};
  std::vector<double> outputs;
  sampled->Evaluate(inputs, outputs);
  EXPECT_EQ(inputs[0], 1) << "clipped to the Domain";
  // Domain [0 2] with no Bounds leaves one subdomain, and Encode [1 0] maps 0.5 to 1 + (0.5 − 0) /
  // (2 − 0) × (0 − 1) = 0.75, the value written back.
  auto stitching =
      fixture.Function("<< /FunctionType 3 /Domain [0 2] /Encode [1 0] /Range [0 1] /Functions [1 0 R] >>");
  inputs = {0.5};
  stitching->Evaluate(inputs, outputs);
  EXPECT_EQ(inputs[0], 0.75) << "encoded into 1..0";
}

// Type 1, a missing or non-numeric FunctionType, an array and a bare number all give no function,
// as does a null object. A numeric type is rounded, so 2.2 makes an exponential function.
TEST(PdxFunctions, OnlyKnownTypesOfDictionariesAndStreamsMakeFunctions) {
  orvtest::ObjectFixture fixture;
  const std::vector<std::string> none = {"<< /FunctionType 1 /Domain [0 1] >>", "<< /Domain [0 1] >>",
                                         "<< /FunctionType /Two >>", "[ /FunctionType 2 ]", "2"};
  for (const std::string& text : none) EXPECT_FALSE(TPDFFunction::CreateFromObject(fixture.Parse(text))) << text;
  EXPECT_FALSE(TPDFFunction::CreateFromObject(nullptr));
  EXPECT_TRUE(TPDFFunction::CreateFromObject(fixture.Parse("<< /FunctionType 2.2 >>"))) << "the type is rounded";
}

// The Range comes through reference 7 and gives two outputs. /x and (y) in C1 read as 0, and the
// default C0 reads 0 past its end, so input 0.5 gives 0.5 and 0.
TEST(PdxFunctions, NumberArraysResolveReferencesAndReadOtherItemsAsZero) {
  orvtest::ObjectFixture fixture;
  fixture.Define(7, fixture.Parse("[0 1 0 1]"));
  auto function = fixture.Function("<< /FunctionType 2 /Domain [0 1] /Range 7 0 R /C1 [1 /x (y)] >>");
  ExpectNear(Evaluated(*function, {0.5}), {0.5, 0}, "two outputs through the referenced Range");
}

// Each row gives the input and output counts, the program and its inputs. Worked row: -8 -2
// bitshift takes -8 as the 64-bit pattern 2^64 − 8 and shifts it right by 2 with zeros coming in,
// giving 2^62 − 2 = 4611686018427387902. atan answers in degrees, so 1 0 atan gives 90.
TEST(PdxCalculator, ProgramsGiveThePartsResults) {
  struct Row {
    int inputs;
    int outputs;
    std::string program;
    std::vector<double> in;
    std::vector<double> expected;
    const char* why;
  };
  const std::vector<Row> rows = {
      {0, 1, "{ 2 1 bitshift }", {}, {4}, "left shift"},
      {0, 1, "{ 8 -2 bitshift }", {}, {2}, "right shift"},
      {0, 1, "{ -8 -2 bitshift }", {}, {4611686018427387902.0}, "zeros come in on the left"},
      {0, 1, "{ 1 70 bitshift }", {}, {0}, "a shift past 64 bits leaves nothing"},
      {0, 1, "{ 1 0 atan }", {}, {90}, "atan of 1/0"},
      {0, 1, "{ 0 -1 atan }", {}, {180}, "atan of 0/-1"},
      {0, 1, "{ -1 0 atan }", {}, {270}, "atan of -1/0"},
      {0, 1, "{ 0.5 1 eq { 1 } { 0 } ifelse }", {}, {0}, "ifelse takes the second procedure"},
      {0, 3, "{ 3 2 1 3 1 roll }", {}, {1, 3, 2}, "roll moves the top value down"},
      {0, 3, "{ 1 2 3 3 -1 roll }", {}, {2, 3, 1}, "a negative roll moves the bottom value up"},
      {0, 1, "{ 2.5 cvi }", {}, {2}, "cvi rounds, halves to even"},
      {0, 1, "{ 2.7 cvi }", {}, {3}, "cvi rounds up above the half"},
      {0, 1, "{ 2.5 round }", {}, {2}, "round halves to even"},
      {0, 1, "{ 1 not }", {}, {-2}, "bitwise complement"},
      {0, 1, "{ -7 2 idiv }", {}, {-3}, "idiv truncates toward zero"},
      {0, 1, "{ -7 2 mod }", {}, {-1}, "mod keeps the sign of a"},
      {0, 1, "{ 1 { 5 } if }", {}, {5}, "if runs its procedure"},
      {0, 1, "{ 2 { 5 } if }", {}, {0}, "only a condition of 1 runs it"},
      {0, 1, "{ 7 true { 1 { 2 add } if } if }", {}, {9}, "nested procedures run when their if is read"},
      {1, 1, "{ 2 mul }", {21}, {42}, "the input is pushed first"},
      {2, 1, "{ sub }", {10, 3}, {7}, "first input below the second"},
      {0, 2, "{ 5 }", {}, {0, 5}, "missing values read 0"},
      {0, 1, "{ 5 index }", {}, {0}, "index past the bottom gives 0"},
      {0, 4, "{ 1 2 9 copy }", {}, {1, 2, 1, 2}, "copy takes only the values there are"},
      {0, 3, "{ 1 2 3 9 1 roll }", {}, {3, 1, 2}, "roll turns only the values there are"},
      {0, 1, "{ 1 2 -3 copy pop }", {}, {1}, "a negative count copies nothing"},
      {0, 1, "{ 1 2 add foo }", {}, {3}, "an unknown word is ignored"},
      {0, 1, "\n{ 4 sqrt }\n", {}, {2}, "white space before the opening brace"},
      {0, 1, "2 3 mul X", {}, {6}, "no closing brace: the last byte goes"},
      {0, 1, "{ 1 e5 }", {}, {1}, "exponent notation is no number"},
  };
  // A new fixture and calculator are built for each row, so no stack values carry over between
  // rows.
  for (const Row& row : rows) {
    orvtest::ObjectFixture fixture;
    auto function = fixture.Calculator(row.inputs, row.outputs, row.program);
    ExpectNear(Evaluated(*function, row.in), row.expected, row.why + (": " + row.program));
  }
}

// The calculator's stack outlives an evaluation. The first call pushes 5, and its exch meets
// nothing below, so it reads 0. The second call pushes 6 over the 5 left behind, and exch brings
// the 5 up.
TEST(PdxCalculator, ValuesLeftByOneEvaluationStayForTheNext) {
  orvtest::ObjectFixture fixture;
  auto function = fixture.Calculator(1, 1, "{ exch }");
  EXPECT_EQ(Evaluated(*function, {5})[0], 0) << "exch against an empty stack";
  EXPECT_EQ(Evaluated(*function, {6})[0], 5) << "the first input was left below";
}

// Each program has no defined answer: division or remainder by zero, a logarithm or root outside
// its domain, or a non-finite power such as (−8)^0.5 or 2^2000 fed to an integer operator. Every
// one must throw EDecodeError.
TEST(PdxCalculator, ArithmeticWithoutAnAnswerRaisesTheEngineError) {
  const std::vector<std::string> programs = {
      "{ 1 0 div }",  "{ 0 0 div }",       "{ 1 0 idiv }",     "{ 1 0 mod }",    "{ 0 ln }",
      "{ -1 log }",   "{ -1 sqrt }",       "{ -8 0.5 exp cvi }", "{ 2 2000 exp cvi }", "{ 10 2000 exp 1 and }",
      "{ -8 0.5 exp 1 roll }"};
  for (const std::string& program : programs) {
    orvtest::ObjectFixture fixture;
    auto function = fixture.Calculator(0, 1, program);
    EXPECT_THROW(Evaluated(*function, {}), EDecodeError) << program;
  }
}

TEST(PdxCalculator, IntegerEdgesHaveDefinedAnswers) {
  orvtest::ObjectFixture fixture;
  // -2^63 / -1 is 2^63, one beyond the largest 64-bit integer, so the quotient is expected as the
  // double 2^63 and the remainder as 0.
  auto function = fixture.Calculator(0, 2, "{ -9223372036854775808 -1 idiv -9223372036854775808 -1 mod }");
  ExpectNear(Evaluated(*function, {}), {9223372036854775808.0, 0}, "the one quotient beyond 64 bits");
}

// Each dictionary still makes a function, but evaluation raises EDecodeError: no BitsPerSample, 33
// bits, a Domain of no width, or a Size of 2^63 − 1 samples.
TEST(PdxFunctions, ZeroExtentsAndMissingSampleWidthsRaiseTheEngineError) {
  const std::vector<std::string> dictionaries = {
      "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] >>",
      "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 33 >>",
      "<< /FunctionType 0 /Domain [1 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>",
      "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [9223372036854775807] /BitsPerSample 8 >>",
  };
  for (const std::string& dictionary : dictionaries) {
    orvtest::ObjectFixture fixture;
    auto function = fixture.Function(dictionary, "data");
    EXPECT_THROW(Evaluated(*function, {0.5}), EDecodeError) << dictionary;
  }
}

// Object 1 names itself twice among its sub-functions. A bare reference does not make a function.
// Built with a budget, the tree stays within limits::kMaxFunctionTreeSize, the depth is back to 0
// once creation returns, and evaluating at 0.7 throws nothing.
TEST(PdxFunctionsLimits, StitchingFunctionsThatNameThemselvesStop) {
  orvtest::ObjectFixture fixture;
  fixture.Define(1, fixture.Parse("<< /FunctionType 3 /Domain [0 1] /Range [0 1] /Functions [1 0 R 1 0 R] >>"));
  auto function = TPDFFunction::CreateFromObject(fixture.Parse("1 0 R"));
  EXPECT_FALSE(function) << "a reference is not a function object";
  TPDFFunctionBudget budget;
  function = TPDFFunction::CreateFromObject(fixture.Parse("<< /FunctionType 3 /Domain [0 1] /Range [0 1] "
                                                          "/Bounds [0.5] /Functions [1 0 R 1 0 R] >>"),
                                            budget);
  ASSERT_TRUE(function);
  EXPECT_LE(budget.Functions, limits::kMaxFunctionTreeSize);
  EXPECT_EQ(budget.Depth, 0);
  EXPECT_NO_THROW(Evaluated(*function, {0.7}));
}

// Fifty references to one sampled stream count as 51 functions, the stitching one included, while
// the budget records one decoded stream. Without Bounds, no subdomain has both its bounds, so
// input 1 reads 0.
TEST(PdxFunctionsLimits, ASampledStreamSharedAcrossATreeIsDecodedOnce) {
  orvtest::ObjectFixture fixture;
  fixture.Define(1, fixture.Stream("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>",
                                   std::string("\0\xff", 2)));
  std::string items;
  for (int i = 0; i < 50; ++i) items += "1 0 R ";
  TPDFFunctionBudget budget;
  auto function = TPDFFunction::CreateFromObject(
      fixture.Parse("<< /FunctionType 3 /Domain [0 1] /Range [0 1] /Functions [" + items + "] >>"), budget);
  ASSERT_TRUE(function);
  EXPECT_EQ(budget.Functions, 51);
  EXPECT_EQ(budget.Decoded.size(), 1u);
  EXPECT_EQ(Evaluated(*function, {1})[0], 0) << "no Bounds for fifty sub-functions";
}

}  // namespace
}  // namespace orv::pdx
