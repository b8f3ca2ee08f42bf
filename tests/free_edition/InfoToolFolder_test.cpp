#include "InfoToolFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "ScopedEnv.h"
#include "TestPaths.h"
#include "WindowFixture.h"

namespace orvtest {
namespace {

namespace fs = std::filesystem;

class InfoToolFolderTest : public testing::Test {
 protected:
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
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(access((folder / "pdfi.bin").c_str(), X_OK), 0) << "the tool is there and runs";
    orv::TInfoToolFolder second(ToolsDir());
    EXPECT_NE(second.Folder(), folder) << "each run has a folder of its own";
  }
  EXPECT_FALSE(fs::exists(folder));
}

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
  WriteFile(programFolder / "pdfi.dat", "#!/bin/sh\necho \"$1\" > seen.txt\n");
  fs::permissions(programFolder / "pdfi.dat", fs::perms::owner_all);
  orv::TInfoToolFolder tool(programFolder);
  EXPECT_EQ(ReadFile(tool.Folder() / "seen.txt"), "-ptesrilo\n");
  EXPECT_FALSE(fs::exists(programFolder / "seen.txt"));
}

}  // namespace
}  // namespace orvtest
