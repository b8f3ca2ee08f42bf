/*
 * Decides from ORV_REQUIRE_PEERS whether a missing peer fails the running test, and records an
 * allowed skip as a test property that SkipAllowed finds in the finished result.
 */
#include "PeerRequirement.h"

#include <cstdlib>
#include <string_view>

namespace orvtest {

namespace {

constexpr char kSkipAllowed[] = "skip_allowed";

}  // namespace

bool PeersRequired() {
  const char* setting = std::getenv("ORV_REQUIRE_PEERS");
  // Only the exact value "1" counts; unset, "0" or "true" leave peers optional.
  return setting != nullptr && std::string_view(setting) == "1";
}

void ReportMissing(const std::string& what) {
  if (PeersRequired()) ADD_FAILURE() << what << " is missing, but this run requires every peer (ORV_REQUIRE_PEERS=1)";
}

void AllowSkip(const std::string& why) { testing::Test::RecordProperty(kSkipAllowed, why); }

bool SkipAllowed(const testing::TestResult& result) {
  for (int i = 0; i < result.test_property_count(); ++i)
    if (std::string_view(result.GetTestProperty(i).key()) == kSkipAllowed) return true;
  return false;
}

}  // namespace orvtest
