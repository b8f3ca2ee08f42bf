// Where a run requires every peer, a peer test that cannot find its tool must
// fail: a machine that lost a peer would otherwise pass by skipping. The page
// test is run again in a program of its own, with nothing on its PATH.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Subprocess.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

TEST(PeerRequirement, AMissingPeerFailsThePeerTestOnlyWhereEveryPeerIsRequired) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path emptyPath = orvtest::ScratchDir();
  struct {
    const char* setting;
    int exitCode;
  } cases[] = {{"1", 1}, {"0", 0}};
  for (const auto& c : cases) {
    const auto result = orvtest::Run({"env", "PATH=" + emptyPath.string(), std::string("ORV_REQUIRE_PEERS=") + c.setting,
                                      self.string(), "--gtest_filter=PdxFacadePeerPages.DrawLikeThePeers"},
                                     false);
    // Not the child's output: ctest would take its skip line for this test's.
    EXPECT_EQ(result.exitCode, c.exitCode) << "ORV_REQUIRE_PEERS=" << c.setting;
  }
}

}  // namespace
