/*
 * Checks that function objects parsed from PDF text build the right TovPDFunction and evaluate to
 * the expected outputs. Each case parses one object through Make and feeds a zeroed TValues array
 * to Transform, comparing only the leading outputs. Malformed or oversized definitions must give
 * nullptr. Other tests cover stitching trees that contain themselves or double at each level,
 * sampled streams shorter than their Size claims, tint functions shared between colour spaces, and
 * calculator programs pushed to the limits in limits::.
 */
#include "PDFunction.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Limits.h"
#include "PDBaseDoc.h"
#include "PDObjectText.h"
#include "PDPage.h"
#include "PDResource.h"
#include "PDSampledFunction.h"
#include "PDSeparationColorSpace.h"
#include "PageRunner.h"
#include "PdfFixture.h"

namespace orv {
namespace {

using namespace std::string_view_literals;

// One evaluation: the function object's PDF text, the value for the first input slot, the leading
// outputs to compare, and the text printed when a comparison fails.
struct TransformCase {
  std::string_view function;
  double input;
  std::vector<double> expected;
  const char* why;
};

// Holder is an out-parameter so the parsed object stays alive for as long as the caller keeps
// holder. CreateFunction reads the object through holder.get(). Whatever it returns, nullptr
// included, is passed back.
std::unique_ptr<TovPDFunction> Make(std::unique_ptr<TovPDBaseObject>& holder, std::string_view text) {
  holder = pctest::ParseObject(text);
  return TovPDFunction::CreateFunction(holder.get());
}

TEST(PDFunction, TransformsOfEachType) {
  // One input and one output over two 8-bit samples. With Domain [0 1] and Size 2, input 0.25 lies
  // a quarter of the way from the first grid point to the second, so it interpolates to 0.25 of
  // the output range.
  auto sampled =
      "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 /Length 2 >>\nstream\n\x00\xff\nendstream"sv;
  // Two grid points times two outputs give 4 samples of 12 bits, 48 bits in all, which fill the 6
  // bytes exactly. The second sample at each point starts in the middle of a byte.
  auto sampled12 =
      "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1] /Size [2] /BitsPerSample 12 /Length 6 >>\nstream\n"
      "\x00\x0f\xff\xff\xf0\x00\nendstream"sv;
  auto exponential = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >>";
  // Bounds [0.5] splits the domain into [0, 0.5) and [0.5, 1], and Encode maps each part onto 0..1
  // for its sub-function. Input 0.25 becomes 0.5 in the first line. Input 0.5 becomes 0 in the
  // second line, which gives its C0 of 10.
  auto stitching =
      "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
      "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
      "<< /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [11] /N 1 >>] >>";
  const TransformCase cases[] = {
      {sampled, 0.25, {0.25}, "linear between two 8-bit samples"},
      {sampled, 0.75, {0.75}, "linear between two 8-bit samples"},
      {sampled, 7.0, {1.0}, "inputs beyond the domain take the last sample"},
      {sampled12, 0.0, {0.0, 4095 / 4095.0}, "12-bit samples cross byte boundaries"},
      {sampled12, 1.0, {4095 / 4095.0, 0.0}, "12-bit samples cross byte boundaries"},
      {exponential, 0.5, {0.25}, "x squared"},
      {exponential, 2.0, {1.0}, "input clipped to the domain"},
      {stitching, 0.25, {0.5}, "first subdomain re-encoded to 0..1"},
      {stitching, 0.5, {10.0}, "a bound belongs to the next subdomain"},
      {"<< /FunctionType 2 /Domain [0 1] /N 1 >>"sv, 0.3, {0.3}, "C0 and C1 default to 0 and 1"},
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0.5 0] /N 1 >>"sv, 0.5, {0.75, 0.5}, "C1 defaults to 1 in every output"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TovPDBaseObject> holder;
    auto function = Make(holder, c.function);
    ASSERT_TRUE(function) << c.why;
    // Inputs other than the first stay 0 because TValues is value-initialised.
    TovPDFunction::TValues in{}, out{};
    in[0] = c.input;
    function->Transform(in, out);
    for (size_t j = 0; j < c.expected.size(); ++j) EXPECT_NEAR(out[j], c.expected[j], 1e-9) << c.why;
  }
}

TEST(PDFunction, MalformedDefinitionsGiveNoFunction) {
  // Each definition breaks one rule that building checks, and the second string names that rule in
  // the failure message.
  const std::pair<const char*, const char*> cases[] = {
      {"<< /FunctionType 2 /Domain [0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 "
       "0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1] /N 1 >>",
       "33 domain pairs"},
      {"<< /FunctionType 0 /Domain [0 1] /Size [2] /BitsPerSample 8 /Length 2 >>\nstream\nab\nendstream",
       "sampled without Range"},
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] >>", "exponential without N"},
      {"<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0] /Functions ["
       "<< /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 2 /Domain [0 1] /N 1 >>] >>",
       "stitching Encode of 3 numbers for 2 functions"},
      {"<< /FunctionType 4 /Domain [0 1] /Length 5 >>\nstream\n{ 1 }\nendstream", "a calculator without Range"},
      {"<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", "a calculator that is no stream"},
      {"<< /FunctionType 7 /Domain [0 1] >>", "unknown type"},
      {"<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 8 /Length 1 >>\nstream\na\nendstream",
       "a size of 0"},
      {"<< /FunctionType 0 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1] /Size [65535 65535 65535 65535] "
       "/BitsPerSample 8 /Length 1 >>\nstream\na\nendstream",
       "a Size product beyond every budget"},
      {"<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 0 /Length 1 >>\nstream\na\nendstream",
       "zero bits per sample"},
      {"/Other", "a name other than Identity"},
  };
  for (const auto& [text, why] : cases) {
    std::unique_ptr<TovPDBaseObject> holder;
    EXPECT_EQ(Make(holder, text), nullptr) << why;
  }
}

TEST(PDFunction, IdentityCopiesInputs) {
  std::unique_ptr<TovPDBaseObject> holder;
  auto function = Make(holder, "/Identity");
  ASSERT_TRUE(function);
  TovPDFunction::TValues in{}, out{};
  in[0] = 0.2;
  // Setting slot 31 as well as slot 0 shows that copying is not limited to the first input.
  in[31] = 0.7;
  function->Transform(in, out);
  EXPECT_EQ(out, in);
}

TEST(PDFunction, EmptyDomainDoesNotDivideByZero) {
  std::unique_ptr<TovPDBaseObject> holder;
  // Domain [0.5 0.5] has zero width, so scaling the input onto the sample grid would divide by it.
  // The expected result is the first sample, 128 of 255.
  auto function = Make(holder,
                       "<< /FunctionType 0 /Domain [0.5 0.5] /Range [0 1] /Size [2] /BitsPerSample 8 /Length 2 >>\n"
                       "stream\n\x80\xff\nendstream"sv);
  ASSERT_TRUE(function);
  TovPDFunction::TValues in{}, out{};
  in[0] = 0.5;
  function->Transform(in, out);
  EXPECT_NEAR(out[0], 128 / 255.0, 1e-9);
}

TEST(PDFunction, SelfContainingStitchingStopsAtDepthLimit) {
  // Object 1 lists itself among its own sub-functions.
  pctest::SelfDocument document("<< /FunctionType 3 /Domain [0 1] /Encode [0 1] /Functions [1 0 R] >>");
  EXPECT_EQ(TovPDFunction::CreateFunction(document.Self()), nullptr);
}

// Objects 5 .. 5 + levels - 1 are stitching functions each naming the next
// one twice; the last names an exponential function twice.
std::string DoublingTree(int levels) {
  std::string objects;
  for (int i = 0; i < levels; ++i) {
    // Both Functions entries name the same next object, so each level holds two references to one
    // shared object.
    const std::string next = std::to_string(6 + i) + " 0 R";
    objects += std::to_string(5 + i) + " 0 obj << /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] " +
               "/Functions [" + next + " " + next + "] >> endobj\n";
  }
  // The exponential leaf is object 5 + levels. With levels 2, objects 5 and 6 are stitching
  // functions and object 7 is the leaf.
  return objects + std::to_string(5 + levels) +
         " 0 obj << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> endobj\n";
}

TEST(PDFunction, StitchingTreesAreBoundedInFunctionsBuiltNotOnlyInDepth) {
  // A tree of n levels over shared objects builds 2^(n+1) - 1 functions.
  static_assert((1 << 12) - 1 <= limits::kMaxFunctionTreeSize && (1 << 13) - 1 > limits::kMaxFunctionTreeSize);
  const struct {
    int levels;
    bool built;
    const char* why;
  } cases[] = {
      {11, true, "4095 functions fit the budget"},
      {12, false, "8191 functions pass it, though 13 levels are far from the depth limit"},
  };
  for (const auto& c : cases) {
    pctest::LoadedPdf pdf(orvtest::MakeSimplePdf("", "<< >>", DoublingTree(c.levels)));
    // Object 5 is the root of the tree DoublingTree writes.
    auto function = TovPDFunction::CreateFunction(pdf.Document().GetBaseDoc()->FetchObject(5));
    EXPECT_EQ(function != nullptr, c.built) << c.why;
  }
}

TEST(PDFunction, SampledFunctionsHoldOnlyTheSamplesTheirDataHolds) {
  std::unique_ptr<TovPDBaseObject> holder;
  // Two bytes under a claim of 16777216 samples: the rest read as 0.
  auto function = Make(holder,
                       "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [16777216] /BitsPerSample 8 /Length 2 >>\n"
                       "stream\n\xff\x80\nendstream"sv);
  ASSERT_TRUE(function);
  // HeldSamples is 2, so storage follows the data present, not the claimed Size. The second point,
  // 1/16777215, is exactly the second grid position, because the Domain width divided by Size - 1
  // is that step.
  EXPECT_EQ(static_cast<const TovPDSampledFunction&>(*function).HeldSamples(), 2u);
  TovPDFunction::TValues in{}, out{};
  const std::pair<double, double> points[] = {{0.0, 1.0}, {1 / 16777215.0, 128 / 255.0}, {0.5, 0.0}, {1.0, 0.0}};
  for (auto [x, y] : points) {
    in[0] = x;
    function->Transform(in, out);
    EXPECT_NEAR(out[0], y, 1e-9) << x;
  }
}

TEST(PDFunction, ColourSpacesNamingOneFunctionObjectShareOneFunction) {
  std::string spaces;
  for (int i = 0; i < 30; ++i) {
    // All thirty Separation spaces name object 5 as their tint function.
    spaces += "/CS" + std::to_string(i) + " [/Separation /Spot" + std::to_string(i) + " /DeviceGray 5 0 R] ";
  }
  pctest::LoadedPdf pdf(orvtest::MakeSimplePdf(
      "", "<< /ColorSpace << " + spaces + ">> >>",
      orvtest::StreamObject(5, "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [16777216] /BitsPerSample 8",
                            "\xff\x80")));
  TovPDResource* resources = pdf.Document().GetPage(1)->GetResources();
  ASSERT_TRUE(resources);
  const TovPDFunction* first = nullptr;
  for (int i = 0; i < 30; ++i) {
    auto* space = resources->GetColorSpace<TovPDSeparationColorSpace>("CS" + std::to_string(i));
    ASSERT_TRUE(space && space->GetTintFunction()) << i;
    if (!first) first = space->GetTintFunction();
    // Every lookup must return the same pointer, so object 5 is built once however many spaces
    // name it.
    EXPECT_EQ(space->GetTintFunction(), first) << "space " << i << " built the function again";
  }
  EXPECT_EQ(static_cast<const TovPDSampledFunction*>(first)->HeldSamples(), 2u);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A calculator function of the given Domain and Range over program.
std::string Calculator(std::string_view domain, std::string_view range, std::string_view program) {
  // Length is the program's byte count, so the stream holds exactly program; the newline before
  // endstream is not counted.
  return "<< /FunctionType 4 /Domain [" + std::string(domain) + "] /Range [" + std::string(range) + "] /Length " +
         std::to_string(program.size()) + " >>\nstream\n" + std::string(program) + "\nendstream";
}

// Copies inputs into the first slots of a zeroed TValues and returns only the first GetOutputCount
// outputs. Each expected vector must therefore have one value per Range pair.
std::vector<double> Evaluated(const TovPDFunction& function, std::vector<double> inputs) {
  TovPDFunction::TValues in{}, out{};
  std::copy(inputs.begin(), inputs.end(), in.begin());
  function.Transform(in, out);
  return {out.begin(), out.begin() + function.GetOutputCount()};
}

TEST(PDFunction, CalculatorFunctionsRunTheirProgramsOnEachEvaluation) {
  // Worked cases: { 2 mul dup } on 0.4 leaves 0.8 and 0.8, and the Range pairs [0 0.5] and [0.25
  // 1] clip them to 0.5 and 0.8. { 1 0 div } fails, so each output is 0 clipped to its pair, which
  // gives 0.25 for the first.
  const struct {
    std::string function;
    std::vector<double> inputs;
    std::vector<double> expected;
    const char* why;
  } cases[] = {
      {Calculator("0 1", "0 1 0 1 0 1", "{ dup 0 exch }"), {0.75}, {0.75, 0, 0.75}, "the values left on top, in order"},
      {Calculator("0 1 0 1", "0 1", "{ mul }"), {0.5, 0.5}, {0.25}, "the first input goes in first"},
      {Calculator("0 1", "0 1", "{ }"), {3}, {1}, "inputs are clipped to the Domain"},
      {Calculator("0 1", "0 0.5 0.25 1", "{ 2 mul dup }"), {0.4}, {0.5, 0.8}, "outputs are clipped to the Range"},
      {Calculator("0 1", "0 1", "{ 0.5 gt { 1 } { 0.2 } ifelse }"), {0.7}, {1}, "ifelse takes the first procedure"},
      {Calculator("0 1", "0 1", "{ 0.5 gt { 1 } { 0.2 } ifelse }"), {0.3}, {0.2}, "or the second"},
      {Calculator("0 1", "0 1 0 1", "{ pop 0.4 }"), {1}, {0, 0.4}, "missing values read 0"},
      {Calculator("0 1", "0.25 1 0 1", "{ 1 0 div }"), {1}, {0.25, 0}, "a failing program gives 0 within the Range"},
      {Calculator("0 1", "0 1", "\n{ 0.5 sqrt }\n"), {0}, {0.70710678}, "white space around the program"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TovPDBaseObject> holder;
    auto function = Make(holder, c.function);
    ASSERT_TRUE(function) << c.why;
    const std::vector<double> got = Evaluated(*function, c.inputs);
    ASSERT_EQ(got.size(), c.expected.size()) << c.why;
    for (size_t j = 0; j < got.size(); ++j) EXPECT_NEAR(got[j], c.expected[j], 1e-6) << c.why << ", output " << j;
  }
  // A program that leaves values behind does not pass them to the next evaluation.
  std::unique_ptr<TovPDBaseObject> holder;
  // { exch } on one input lacks a second value and gives 0. If the earlier run's input stayed on
  // the stack, the second run's exch would succeed and give that earlier input instead.
  auto leaving = Make(holder, Calculator("0 1", "0 1", "{ exch }"));
  ASSERT_TRUE(leaving);
  EXPECT_EQ(Evaluated(*leaving, {0.5}), std::vector<double>{0});
  EXPECT_EQ(Evaluated(*leaving, {0.75}), std::vector<double>{0}) << "the earlier input was left below";
  // Results kept from earlier evaluations answer only the same inputs, all of them.
  auto sum = Make(holder, Calculator("0 1 0 1", "0 2", "{ add }"));
  ASSERT_TRUE(sum);
  EXPECT_EQ(Evaluated(*sum, {0.25, 0.25}), std::vector<double>{0.5});
  EXPECT_EQ(Evaluated(*sum, {0.25, 0.5}), std::vector<double>{0.75});
  EXPECT_EQ(Evaluated(*sum, {0.25, 0.25}), std::vector<double>{0.5});
}

// A program that runs start, then leaves 0.5 from inside procedures nested
// levels deep, each run by if.
std::string NestedProgram(std::string_view start, int levels) {
  // With levels 2 and start "pop ", this builds { pop 1 { 1 { 0.5 } if } if }.
  std::string program = "{ " + std::string(start);
  for (int i = 0; i < levels; ++i) program += "1 { ";
  program += "0.5";
  for (int i = 0; i < levels; ++i) program += " } if";
  return program + " }";
}

TEST(PDFunctionLimits, CalculatorProgramsAreBoundedInSizeStackAndWork) {
  std::unique_ptr<TovPDBaseObject> holder;
  // The program's bytes, braces included: at the bound it is read, past it not.
  const std::string fits = "{" + std::string(limits::kMaxCalculatorProgram - 2, ' ') + "}";
  EXPECT_TRUE(Make(holder, Calculator("0 1", "0 1", fits)));
  EXPECT_FALSE(Make(holder, Calculator("0 1", "0 1", fits + " ")));

  // A stack past its bound keeps its newest values: 0.25, then zeros, then
  // the index that reads 0.25 back; one zero more and it has gone.
  for (const size_t zeros : {limits::kMaxCalculatorStack - 2, limits::kMaxCalculatorStack - 1}) {
    // After the input is popped, the stack holds 0.25, then zeros zeros, then the index operand:
    // zeros + 2 values. index zeros reaches back past the zeros to 0.25. With one zero more the
    // values number one past kMaxCalculatorStack, 0.25 is no longer there, and the result is 0.
    std::string program = "{ pop 0.25";
    for (size_t i = 0; i < zeros; ++i) program += " 0";
    auto deep = Make(holder, Calculator("0 1", "0 1", program + " " + std::to_string(zeros) + " index }"));
    ASSERT_TRUE(deep);
    const bool fits = zeros + 2 <= limits::kMaxCalculatorStack;
    EXPECT_EQ(Evaluated(*deep, {0}), std::vector<double>{fits ? 0.25 : 0.0}) << zeros << " zeros";
  }

  // Procedures nested thousands deep, evaluated at thousands of inputs all
  // different (so that no result is reused): each evaluation gives the
  // program's answer, however many came before.
  auto nested = Make(holder, Calculator("0 1", "0.125 1", NestedProgram("pop ", 4000)));
  // The Range starts at 0.125, so a failed run, which gives 0 clipped to 0.125, cannot be mistaken
  // for the answer 0.5.
  ASSERT_TRUE(nested);
  // Each input i/1000 differs from every other, so every call runs the 4000-deep program again
  // instead of reusing a kept result.
  for (int i = 0; i <= 1000; ++i) ASSERT_EQ(Evaluated(*nested, {i / 1000.0}), std::vector<double>{0.5}) << "input " << i;
}

}  // namespace
}  // namespace orv
