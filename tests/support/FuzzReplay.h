#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvtest {

// Runs a fuzz target's entry point on each of its seeds and kept
// regressions (fuzz/seeds/<unit>, fuzz/regressions/<unit>), expecting 0 from
// every one; answers how many ran.
int ReplayFuzzInputs(std::string_view unit, int (*fuzzOne)(const uint8_t*, size_t));

}  // namespace orvtest
