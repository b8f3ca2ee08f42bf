/*
 * Tests TInfoToolFolder, which gives each run a private folder under XDG_RUNTIME_DIR, unpacks the
 * tool archive there and removes the folder when destroyed. The fixture points that variable at a
 * fresh private folder, so each test sees only what it made. Folders of ended runs must go at
 * start, and racing starts must keep their own folders.
 */
#include "InfoToolFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "InstanceLock.h"
#include "ScopedEnv.h"
#include "TestPaths.h"
#include "WindowFixture.h"

namespace orvtest {
namespace {

namespace fs = std::filesystem;

class InfoToolFolderTest : public testing::Test {
 protected:
  // Declaration order matters: runtime_ must exist before setting_ reads it.
  fs::path scratch_ = ScratchDir();
  fs::path runtime_ = PrivateFolder(scratch_ / "runtime");
  TScopedEnv setting_{"XDG_RUNTIME_DIR", runtime_.string()};
};

TEST_F(InfoToolFolderTest, UnpacksIntoAPrivateFolderAndCleansUp) {
  fs::path folder;
  {
    orv::TInfoToolFolder tool(ToolsDir());
    folder = tool.Folder();
    EXPECT_EQ(folder.parent_path(), runtime_);
    // Group and other permission bits must all be clear.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(access((folder / "pdfi.bin").c_str(), X_OK), 0) << "the tool is there and runs";
    orv::TInfoToolFolder second(ToolsDir());
    EXPECT_NE(second.Folder(), folder) << "each run has a folder of its own";
  }
  EXPECT_FALSE(fs::exists(folder));
}

// Without pdfi.dat there is nothing to unpack, yet the folder is still made.
TEST_F(InfoToolFolderTest, MissingArchiveLeavesAnEmptyFolder) {
  fs::path programFolder = scratch_ / "program";
  fs::create_directories(programFolder);
  orv::TInfoToolFolder tool(programFolder);
  ASSERT_FALSE(tool.Folder().empty());
  EXPECT_TRUE(fs::is_empty(tool.Folder()));
}

TEST_F(InfoToolFolderTest, ArchiveRunsInThePrivateFolderWithItsPasswordAsArgument) {
  // A stand-in archive that records how it was run.
  fs::path programFolder = scratch_ / "program";
  fs::create_directories(programFolder);
  // The script writes its first argument to seen.txt in its working directory, which shows both
  // where the archive ran and what it was given.
  WriteFile(programFolder / "pdfi.dat", "#!/bin/sh\necho \"$1\" > seen.txt\n");
  fs::permissions(programFolder / "pdfi.dat", fs::perms::owner_all);
  orv::TInfoToolFolder tool(programFolder);
  EXPECT_EQ(ReadFile(tool.Folder() / "seen.txt"), "-ptesrilo\n");
  EXPECT_FALSE(fs::exists(programFolder / "seen.txt"));
}

// Folders of runs that ended without cleaning up (killed, aborted) go at the
// next start; a folder whose run still holds its owner lock stays.
TEST_F(InfoToolFolderTest, FoldersOfEndedRunsAreRemovedAtTheStart) {
  // Only the orvandel-pdfi- prefix marks a tool folder; its lock file is the folder name plus
  // ".lock".
  const fs::path killed = runtime_ / "orvandel-pdfi-killed";
  const fs::path older = runtime_ / "orvandel-pdfi-older";
  const fs::path living = runtime_ / "orvandel-pdfi-living";
  const fs::path other = runtime_ / "orvandel-other";
  for (const fs::path& folder : {killed, older, living, other}) {
    fs::create_directory(folder);
    WriteFile(folder / "pdfi.bin", "tool");
  }
  WriteFile(killed.string() + ".lock", "");
  // Holding this lock for the whole test keeps living counted as a running run.
  orv::TInstanceLock owner(orv::TInstanceLock::TLockFile{living.string() + ".lock"});
  ASSERT_TRUE(owner.Acquired());
  orv::TInfoToolFolder tool(ToolsDir());
  EXPECT_FALSE(fs::exists(killed)) << "its lock is free: the run has ended";
  EXPECT_FALSE(fs::exists(killed.string() + ".lock"));
  EXPECT_FALSE(fs::exists(older)) << "no lock at all: left by a run that ended before it took one";
  EXPECT_TRUE(fs::exists(living / "pdfi.bin")) << "its run still holds the lock";
  EXPECT_TRUE(fs::exists(other / "pdfi.bin")) << "not a tool folder";
  EXPECT_TRUE(fs::exists(tool.Folder() / "pdfi.bin"));
}

// Runs starting side by side each clear folders of ended runs; none may take
// the folder another run has just made for itself.
TEST_F(InfoToolFolderTest, RunsStartingTogetherKeepTheirOwnFolders) {
  // 8 threads × 40 starts make 320 folders while other threads clear ended runs.
  fs::path programFolder = scratch_ / "program";  // no archive: nothing to wait for
  fs::create_directories(programFolder);
  std::atomic<int> lost = 0;
  std::vector<std::thread> runs;
  for (int run = 0; run < 8; ++run)
    runs.emplace_back([&] {
      for (int start = 0; start < 40; ++start) {
        orv::TInfoToolFolder tool(programFolder);
        if (tool.Folder().empty() || !fs::is_directory(tool.Folder())) ++lost;
      }
    });
  for (std::thread& run : runs) run.join();
  EXPECT_EQ(lost, 0);
  EXPECT_TRUE(fs::is_empty(runtime_)) << "every run took its folder and lock away";
}

}  // namespace
}  // namespace orvtest
