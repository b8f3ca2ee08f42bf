#include <gtest/gtest.h>

#include "FuzzReplay.h"

// The parser fuzz target, its entry point renamed, replays its seeds and the
// inputs it once failed on.
#define LLVMFuzzerTestOneInput PdxStructureFuzzOne
#include "../../fuzz/PdxStructure_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

TEST(PdxStructureFuzzInputs, SeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxStructure", PdxStructureFuzzOne), 5);
}

}  // namespace
