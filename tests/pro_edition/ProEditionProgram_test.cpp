/*
 * Checks that, while another holder keeps the Pro instance lock, running the edition returns 1 and
 * shows exactly one warning box.
 */
#include "ProEditionProgram.h"

#include <gtest/gtest.h>

#include "DialogScript.h"
#include "InstanceLock.h"
#include "ScopedEnv.h"
#include "TestPaths.h"

namespace {

TEST(ProEditionProgram, SecondInstanceIsRefusedWithTheWarning) {
  const auto runtime = orvtest::PrivateFolder(orvtest::ScratchDir() / "runtime");
  orvtest::TScopedEnv runtimeSetting("XDG_RUNTIME_DIR", runtime.string());
  orv::TInstanceLock first(orv::kProEditionTitle);
  ASSERT_TRUE(first.Acquired());
  orvtest::TDialogScript dialogs;
  orvtest::TShellRecorder shell;
  // The dialog script records boxes instead of showing them, so the refusal is read back without
  // any click.
  EXPECT_EQ(orv::RunProEdition(dialogs, shell, {}), 1);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, orv::TBoxKind::Warning);
  EXPECT_EQ(dialogs.boxes[0].text, "An instance of Quenzor Orvandel Pro is already running!");
}

}  // namespace
