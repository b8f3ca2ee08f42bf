#include <gtest/gtest.h>

#include "FuzzReplay.h"

// The function fuzz target, its entry point renamed, replays its seeds and
// the inputs it once failed on.
#define LLVMFuzzerTestOneInput PdxFunctionsFuzzOne
#include "../../fuzz/PdxFunctions_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

TEST(PdxFunctionsFuzzInputs, SeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxFunctions", PdxFunctionsFuzzOne), 5);
}

}  // namespace
