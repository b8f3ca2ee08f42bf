/*
 * Checks the PDF calculator function against Ghostscript: every case runs once inside a single
 * PostScript script and once through ObjectFixture::Calculator, and each output must match within
 * single-precision tolerance. The test is skipped when gs is not installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ObjectFixture.h"
#include "PdxFunctions.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

// A calculator program with its inputs, as the PDF function and as the
// PostScript procedure Ghostscript runs. Only where the calculator agrees
// with PostScript: cvi that rounds, round and bitshift of halves and negative
// right shifts follow the engine's own rules (see PdxFunctions_test).
struct TCase {
  // Kept as text so the same strings go into the script and, through stod, into Evaluate.
  std::vector<std::string> inputs;
  std::string program;
  // How many values the program leaves on the stack, which is also the calculator's number of
  // outputs.
  int outputs;
};

const std::vector<TCase>& Cases() {
  // Worked example for the idiv and mod case: 7 2 idiv is 3, -7 2 idiv is -3 since the quotient is
  // truncated, 7 -3 mod is 1 and -7 3 mod is -1, taking the sign of the dividend.
  static const std::vector<TCase> cases = {
      {{"3.5", "-1.25"}, "add", 1},
      {{"3.5", "-1.25"}, "sub", 1},
      {{"3.5", "-1.25"}, "mul", 1},
      {{"3.5", "-1.25"}, "div", 1},
      {{"3.5"}, "neg", 1},
      {{"-1.25"}, "abs", 1},
      {{}, "7 2 idiv -7 2 idiv 7 -3 mod -7 3 mod", 4},
      {{"2.3"}, "dup ceiling exch floor", 2},
      {{"-2.7"}, "dup ceiling exch floor", 2},
      {{"-2.7"}, "dup truncate exch round", 2},
      {{"2.3"}, "round", 1},
      {{"2"}, "sqrt", 1},
      {{}, "30 sin 60 cos 180 sin 270 cos", 4},
      {{}, "3 4 atan -3 -4 atan 0 1 atan 1 -1 atan", 4},
      {{}, "2 10 exp 2 0.5 exp 2.5 ln 1000 log", 4},
      {{"3.7"}, "cvr -3 cvi", 2},
      {{}, "3 4 lt 3 4 gt 2 2 eq 2 3 ne 2 2 ge 3 2 le", 6},
      {{}, "12 10 and 12 10 or 12 10 xor 5 not 1 4 bitshift 256 -4 bitshift", 6},
      {{}, "true false 3 4 lt 5 6 lt and", 3},
      {{}, "1 2 3 pop 4 dup 5 6 exch", 6},
      {{}, "1 2 3 2 copy", 5},
      {{}, "1 2 3 2 index", 4},
      {{}, "1 2 3 4 5 5 2 roll", 5},
      {{}, "1 2 3 4 5 3 -1 roll", 5},
      {{}, "3 4 lt { 10 } { 20 } ifelse 3 4 gt { 10 } if 7", 2},
      {{"0.25"}, "dup 0.5 lt { 0.5 lt { 1 } { 2 } ifelse } { pop 3 } ifelse", 1},
      {{"0.3"}, "dup 0.5 mul exch dup 0.2 mul exch 1 exch sub", 3},
      {{"0.4", "0.9"}, "exch 1 exch sub exch dup mul 0 0 4 1 roll", 4},
      {{"0.6"}, "0 0 0 4 -1 roll 0.8 mul", 4},
  };
  return cases;
}

// Ghostscript's stack after each case, one value a line, booleans as 1 and 0.
std::vector<std::vector<double>> RunGhostscript() {
  // show prints one value with =, first turning a boolean into 1 or 0 so every line parses with
  // stod.
  std::string script = "/show { dup type /booleantype eq { { 1 } { 0 } ifelse } if = } def\n";
  for (const TCase& c : Cases()) {
    // A "=case" line marks each case; running inputs and program inside [ ] gathers the whole
    // stack into an array, printed one item a line.
    script += "(=case) = [ ";
    for (const std::string& input : c.inputs) script += input + " ";
    script += "{ " + c.program + " } exec ] { show } forall\n";
  }
  const auto file = orvtest::ScratchDir() / "calculator.ps";
  orvtest::WriteFile(file, script);
  // -dNODISPLAY, -dBATCH and -dNOPAUSE run the script with no device and quit at its end; -q keeps
  // the banner out of the output.
  const orvtest::RunResult run = orvtest::Run({"gs", "-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", file.string()});
  std::vector<std::vector<double>> results;
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line == "=case") {
      results.emplace_back();
    } else if (!results.empty()) {
      results.back().push_back(std::stod(line));
    }
  }
  return results;
}

TEST(PdxCalculatorPeer, ProgramsGiveWhatGhostscriptGives) {
  if (!orvtest::HaveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
  const std::vector<std::vector<double>> peer = RunGhostscript();
  // One marker a case, so a count mismatch stops the test before results could be paired with the
  // wrong case.
  ASSERT_EQ(peer.size(), Cases().size());
  for (size_t i = 0; i < Cases().size(); ++i) {
    const TCase& c = Cases()[i];
    ASSERT_EQ(peer[i].size(), static_cast<size_t>(c.outputs)) << c.program;
    orvtest::ObjectFixture fixture;
    // The braces make the program a procedure, as a type 4 stream holds it.
    auto function = fixture.Calculator(static_cast<int>(c.inputs.size()), c.outputs, "{ " + c.program + " }");
    std::vector<double> inputs;
    for (const std::string& input : c.inputs) inputs.push_back(std::stod(input));
    std::vector<double> outputs;
    function->Evaluate(inputs, outputs);
    for (size_t j = 0; j < outputs.size(); ++j) {
      // Ghostscript's reals are single precision, printed with six digits.
      EXPECT_NEAR(outputs[j], peer[i][j], 1e-5 + 1e-5 * std::fabs(peer[i][j])) << c.program << ", output " << j;
    }
  }
}

}  // namespace
}  // namespace orv::pdx
