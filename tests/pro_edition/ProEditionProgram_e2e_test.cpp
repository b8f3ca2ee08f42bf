#include <gtest/gtest.h>

#include "DialogScript.h"
#include "InstanceLock.h"
#include "LocalHttpServer.h"
#include "MainWindow.h"
#include "ProWindowFixture.h"
#include "ScopedEnv.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

// The real program: a second copy says so on its terminal as well (and is
// then ended here, as its warning box waits for a click offscreen).
TEST(ProEditionProgramE2E, SecondCopyOfTheProgramIsRefused) {
  const auto scratch = orvtest::ScratchDir();
  const auto runtime = orvtest::PrivateFolder(scratch / "runtime");
  orvtest::WriteFile(scratch / "registry.reg", orvtest::InstalledProRegistry());
  orvtest::TScopedEnv registry("ORVANDEL_REGISTRY", (scratch / "registry.reg").string());
  orvtest::TScopedEnv runtimeSetting("XDG_RUNTIME_DIR", runtime.string());
  orvtest::TScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  orvtest::TScopedEnv service("ORVANDEL_MAIN_HOST", orvtest::RefusedHostAndPort());
  orv::TInstanceLock first(orv::kProEditionTitle);
  ASSERT_TRUE(first.Acquired());
  const std::string program = (orvtest::BinaryDir() / "apps" / "pro_edition" / "OrvandelPro").string();
  const std::string refusal = "An instance of Quenzor Orvandel Pro is already running!";
  auto result = orvtest::RunUntilOutput({program}, refusal);
  EXPECT_NE(result.output.find(refusal), std::string::npos) << result.output;
}

}  // namespace
