#include <gtest/gtest.h>

#include "FuzzReplay.h"

// The free engine's function fuzz target, its entry point renamed, replays
// its seeds and the inputs it once failed on.
#define LLVMFuzzerTestOneInput PDFunctionFuzzOne
#include "../../fuzz/PDFunction_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

TEST(PDFunctionFuzzInputs, SeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("PDFunction", PDFunctionFuzzOne), 7);
}

}  // namespace
