/*
 * Replays stored fuzz inputs: each file under the unit's seeds and regressions folders is fed to
 * the entry point, which must answer 0. A missing folder is skipped, so a result of 0 means no
 * file was found.
 */
#include "FuzzReplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestPaths.h"

namespace orvtest {

int ReplayFuzzInputs(std::string_view unit, int (*fuzzOne)(const uint8_t*, size_t)) {
  int replayed = 0;
  for (const char* kind : {"seeds", "regressions"}) {
    const std::filesystem::path dir = SourceDir() / "fuzz" / kind / unit;
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string bytes = ReadFile(entry.path());
      EXPECT_EQ(fuzzOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0) << entry.path();
      ++replayed;
    }
  }
  return replayed;
}

}  // namespace orvtest
