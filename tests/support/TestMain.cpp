// The tests' main: GoogleTest's, with a listener that fails a skipped test
// where the run requires its peers (PeerRequirement.h).
#include <gtest/gtest.h>

#include "PeerRequirement.h"

namespace {

class TSkipFailsWherePeersAreRequired : public testing::EmptyTestEventListener {
  // At the end of the test its result can still take a failure.
  void OnTestEnd(const testing::TestInfo& test) override {
    const testing::TestResult& result = *test.result();
    if (result.Skipped() && !orvtest::SkipAllowed(result))
      ADD_FAILURE() << "skipped, but this run requires every peer (ORV_REQUIRE_PEERS=1)";
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (orvtest::PeersRequired())
    testing::UnitTest::GetInstance()->listeners().Append(new TSkipFailsWherePeersAreRequired);
  return RUN_ALL_TESTS();
}
