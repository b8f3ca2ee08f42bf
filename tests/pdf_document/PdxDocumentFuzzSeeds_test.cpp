#include <gtest/gtest.h>

#include "FuzzReplay.h"

// The loader fuzz target, its entry point renamed, replays its seeds and the
// inputs it once failed on.
#define LLVMFuzzerTestOneInput PdxDocumentFuzzOne
#include "../../fuzz/PdxDocument_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

TEST(PdxDocumentFuzzInputs, SeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxDocument", PdxDocumentFuzzOne), 5);
}

}  // namespace
