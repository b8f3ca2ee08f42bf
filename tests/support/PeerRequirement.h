#pragma once

#include <gtest/gtest.h>

#include <string>

// Where the set-up installs every peer tool, font and sample the tests use
// (scripts/test.sh sets ORV_REQUIRE_PEERS=1), a missing one is a fault of the
// set-up: a test that would skip for it fails instead (TestMain.cpp turns
// every skip into a failure there). On a developer's partial machine,
// without the setting, such a test skips.
namespace orvtest {

bool PeersRequired();

// Fails the running test where peers are required; the caller then goes on
// as on a partial machine (skips, or leaves the case out).
void ReportMissing(const std::string& what);

// Lets the running test's skip pass where peers are required: only for a
// skip no set-up can prevent (a test that needs root, run by a user).
void AllowSkip(const std::string& why);

// Whether the test's skip was allowed with AllowSkip.
bool SkipAllowed(const testing::TestResult& result);

}  // namespace orvtest
