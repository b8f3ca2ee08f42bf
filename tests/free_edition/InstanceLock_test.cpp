/*
 * Checks how the runtime folder is chosen from XDG_RUNTIME_DIR and how the per-title instance lock
 * behaves, both directly and through RunFreeEdition. Each test points XDG_RUNTIME_DIR through
 * TScopedEnv, which restores the setting when it goes out of scope. The lock tests use a private
 * scratch folder, so their lock files land there. A lock is held exactly as long as its
 * TInstanceLock object lives, which the tests check by destroying a holder and acquiring the same
 * title again.
 */
#include "InstanceLock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "FreeEditionProgram.h"
#include "RuntimeFolder.h"
#include "ScopedEnv.h"
#include "TestPaths.h"
#include "WindowFixture.h"

namespace orvtest {
namespace {

namespace fs = std::filesystem;

TEST(RuntimeFolder, UsesTheSettingOnlyWhenItIsAPrivateFolder) {
  fs::path scratch = ScratchDir();
  // The fallback is built from the user id, so uid 1000 gives /tmp/orvandel-1000; every case that
  // is not a usable private folder must resolve to it.
  const fs::path fallback = "/tmp/orvandel-" + std::to_string(getuid());
  fs::path open = scratch / "open";
  fs::create_directories(open);
  // Others get write access here, and that alone disqualifies the folder even though it exists and
  // is owned by the test user.
  fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_all);
  fs::path link = scratch / "link";
  // The link's target is a private folder, so only the fact that the setting is a link can make
  // the case fall back.
  fs::create_directory_symlink(PrivateFolder(scratch / "private"), link);
  struct Case {
    std::optional<std::string> setting;
    fs::path expected;
    const char* why;
  };
  const Case cases[] = {
      {(scratch / "private").string(), scratch / "private", "a private folder"},
      {std::nullopt, fallback, "no setting"},
      {open.string(), fallback, "a folder others may write to"},
      {link.string(), fallback, "a link, which someone else may point elsewhere"},
      {"relative", fallback, "a relative path"},
      {(scratch / "missing").string(), fallback, "a folder that is not there"},
  };
  for (const auto& c : cases) {
    TScopedEnv setting("XDG_RUNTIME_DIR", c.setting);
    EXPECT_EQ(orv::UserRuntimeFolder(), c.expected) << c.why;
  }
  // Masking with perms::all drops any set-id or sticky bits, so the fallback must end up with
  // owner rwx and nothing for group or others.
  EXPECT_EQ(fs::status(fallback).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(InstanceLock, OneHolderPerTitleUntilItIsGone) {
  TScopedEnv setting("XDG_RUNTIME_DIR", PrivateFolder(ScratchDir() / "runtime").string());
  auto first = std::make_unique<orv::TInstanceLock>("Free Orvandel");
  ASSERT_TRUE(first->Acquired());
  EXPECT_TRUE(fs::exists(orv::TInstanceLock::LockFilePath("Free Orvandel")));
  EXPECT_EQ(orv::TInstanceLock::LockFilePath("Free Orvandel").filename(), "Free Orvandel.lock");
  // A temporary lock on the same title fails while the first holder lives.
  EXPECT_FALSE(orv::TInstanceLock("Free Orvandel").Acquired());
  EXPECT_TRUE(orv::TInstanceLock("Quenzor Orvandel Pro").Acquired()) << "another title is another lock";
  // Destroying the holder is what releases the title; no explicit unlock call exists in the test.
  first.reset();
  EXPECT_TRUE(orv::TInstanceLock("Free Orvandel").Acquired()) << "the lock goes with its holder";
}

TEST(InstanceLock, SecondRunOfTheProgramWarnsAndEnds) {
  TScopedEnv setting("XDG_RUNTIME_DIR", PrivateFolder(ScratchDir() / "runtime").string());
  orv::TInstanceLock running(orv::kFreeEditionTitle);
  ASSERT_TRUE(running.Acquired());
  TDialogScript dialogs;
  TShellRecorder shell;
  // Default settings are enough here: with the title already locked, the expected result is exit
  // code 1 and a single warning box.
  EXPECT_EQ(orv::RunFreeEdition(dialogs, shell, {}), 1);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, orv::TBoxKind::Warning);
  EXPECT_EQ(dialogs.boxes[0].text, "An instance of Free Orvandel is already running!");
  EXPECT_EQ(dialogs.boxes[0].buttons, orv::TBoxButtons::Ok);
}

TEST(InstanceLock, ProgramWithoutInstallationValuesEndsWithoutItsLoop) {
  fs::path scratch = ScratchDir();
  TScopedEnv setting("XDG_RUNTIME_DIR", PrivateFolder(scratch / "runtime").string());
  WriteFile(scratch / "empty.reg", "");
  TScopedEnv registry("ORVANDEL_REGISTRY", (scratch / "empty.reg").string());
  TDialogScript dialogs;
  TShellRecorder shell;
  orv::TMainFormSettings settings;
  settings.programFolder = ToolsDir();
  EXPECT_EQ(orv::RunFreeEdition(dialogs, shell, settings), 1);
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(orv::TInstanceLock(orv::kFreeEditionTitle).Acquired()) << "the ended run let go of the lock";
}

}  // namespace
}  // namespace orvtest
