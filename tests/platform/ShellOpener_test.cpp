#include "ShellOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Exception.h"
#include "TestPaths.h"

namespace orv {
namespace {

bool WaitForFile(const std::filesystem::path& path) {
  for (int i = 0; i < 200 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return std::filesystem::exists(path);
}

TEST(SpawnDetachedTest, ArgumentsReachTheProgramUnchangedWithoutAShell) {
  std::filesystem::path dir = orvtest::ScratchDir();
  // A name a shell would split and expand; as one argument it stays a name.
  std::filesystem::path target = dir / "a b;$(echo x)";
  SpawnDetached({"touch", target.string()});
  EXPECT_TRUE(WaitForFile(target));
  EXPECT_FALSE(std::filesystem::exists(dir / "a"));
}

TEST(SpawnDetachedTest, MissingProgramRaises) {
  EXPECT_THROW(SpawnDetached({"orv-no-such-program"}), TException);
  EXPECT_THROW(SpawnDetached({}), TException);
}

}  // namespace
}  // namespace orv
