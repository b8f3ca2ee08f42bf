/*
 * Checks TReplacingFile in scratch folders: written text reaches the target only at Commit, and an
 * object destroyed uncommitted or a failed write leaves the target and folder as they were. Under
 * WritableRegularFile the target must be an existing writable regular file, which a symlink may
 * point to, and it keeps its mode. Under AnyEntry the entry itself, even a link, is replaced with
 * the mode given. Rejections throw EFileReplaceError whose text is the system's error message.
 */
#include "ReplacingFile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr char kOld[] = "the document the user had\n";

// Sorted, since directory order is unspecified, so a listing can be compared with a fixed vector.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Only the nine read, write and execute bits are kept, so set-id and sticky bits do not affect
// comparisons.
fs::perms Permissions(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

TEST(ReplacingFile, TargetChangesOnlyAtCommitAndKeepsItsPermissions) {
  fs::path folder = orvtest::ScratchDir();
  fs::path target = folder / "report.doc";
  orvtest::WriteFile(target, kOld);
  // Mode 0640, so the check after Commit shows that the replacement took the target's mode.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    TReplacingFile file(target, TReplaceRule::WritableRegularFile);
    file.Write("new ");
    file.Write("text");
    EXPECT_EQ(orvtest::ReadFile(target), kOld) << "written, not yet committed";
    file.Commit();
  }
  EXPECT_EQ(orvtest::ReadFile(target), "new text");
  EXPECT_EQ(Permissions(target), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"report.doc"});

  {
    TReplacingFile abandoned(target, TReplaceRule::WritableRegularFile);
    abandoned.Write("never committed");
  }
  EXPECT_EQ(orvtest::ReadFile(target), "new text");
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"report.doc"}) << "nothing of the abandoned file is left";
}

// The new file's name beside the target must fit where the target's does.
TEST(ReplacingFile, TargetWithTheLongestNameIsReplaced) {
  fs::path folder = orvtest::ScratchDir();
  // 250 characters plus .doc make a 254-byte name, one short of the usual 255-byte limit on a
  // name.
  fs::path target = folder / (std::string(250, 'n') + ".doc");
  orvtest::WriteFile(target, kOld);
  TReplacingFile file(target, TReplaceRule::WritableRegularFile);
  file.Write("new");
  file.Commit();
  EXPECT_EQ(orvtest::ReadFile(target), "new");
}

TEST(ReplacingFile, OnlyAWritableRegularFileIsReplacedUnderThatRule) {
  fs::path folder = orvtest::ScratchDir();
  orvtest::WriteFile(folder / "protected.doc", kOld);
  fs::permissions(folder / "protected.doc", fs::perms::owner_read | fs::perms::group_read);
  ASSERT_EQ(mkfifo((folder / "fifo.doc").c_str(), 0600), 0);
  fs::create_directory(folder / "folder.doc");
  // A link to /dev/null, a character device, checks that the link is followed and the kind of
  // entry it reaches is judged.
  fs::create_symlink("/dev/null", folder / "device.doc");
  fs::create_symlink(folder / "missing" / "x.doc", folder / "dangling.doc");
  struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"protected.doc", "Permission denied"},
      {"fifo.doc", "Not a regular file"},
      {"folder.doc", "Is a directory"},
      {"device.doc", "Not a regular file"},
      {"dangling.doc", "No such file or directory"},
      {"missing/new.doc", "No such file or directory"},
  };
  for (const auto& c : cases) {
    try {
      TReplacingFile file(folder / c.name, TReplaceRule::WritableRegularFile);
      // Reached only if the constructor accepted the entry, yet every case must throw.
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const EFileReplaceError& error) {
      EXPECT_STREQ(error.what(), c.reason) << c.name;
    }
  }
  EXPECT_EQ(orvtest::ReadFile(folder / "protected.doc"), kOld);
  EXPECT_TRUE(fs::is_fifo(folder / "fifo.doc"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Each rejected entry is untouched and no other entry was left; missing/new.doc is absent
  // because its folder is.
  EXPECT_EQ(Entries(folder),
            (std::vector<std::string>{"dangling.doc", "device.doc", "fifo.doc", "folder.doc", "protected.doc"}));
}

TEST(ReplacingFile, LinksAreFollowedOrReplacedAsTheRuleSays) {
  fs::path folder = orvtest::ScratchDir();
  orvtest::WriteFile(folder / "real.doc", kOld);
  // A relative link, resolved from the link's own folder.
  fs::create_symlink("real.doc", folder / "link.doc");
  {
    TReplacingFile file(folder / "link.doc", TReplaceRule::WritableRegularFile);
    file.Write("through the link");
    file.Commit();
  }
  EXPECT_TRUE(fs::is_symlink(folder / "link.doc")) << "the link stays";
  EXPECT_EQ(orvtest::ReadFile(folder / "real.doc"), "through the link");

  fs::path victim = folder / "victim.txt";
  orvtest::WriteFile(victim, kOld);
  fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
  // An absolute link to a file only its owner may read and write, which the AnyEntry replacement
  // must leave alone.
  fs::create_symlink(victim, folder / "tool.bin");
  {
    TReplacingFile file(folder / "tool.bin", TReplaceRule::AnyEntry, 0755);
    file.Write("#!/bin/sh\n");
    file.Commit();
  }
  EXPECT_FALSE(fs::is_symlink(folder / "tool.bin")) << "the link itself is replaced";
  EXPECT_EQ(Permissions(folder / "tool.bin"), static_cast<fs::perms>(0755));
  EXPECT_EQ(orvtest::ReadFile(victim), kOld);
  EXPECT_EQ(Permissions(victim), fs::perms::owner_read | fs::perms::owner_write);
}

// A write past the file size limit (a full disk) fails; the target and the
// folder stay as they were. Run in a child, whose limit is its own.
TEST(ReplacingFile, FailedWriteLeavesTheTargetAndNoPartialFile) {
  fs::path folder = orvtest::ScratchDir();
  fs::path target = folder / "report.doc";
  orvtest::WriteFile(target, kOld);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ignoring SIGXFSZ turns a write past the limit into a failing call instead of ending the
    // process; the 4096-byte limit is half of what is written.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      TReplacingFile file(target, TReplaceRule::WritableRegularFile);
      file.Write(std::string(8192, 'x'));
      file.Commit();
    } catch (const EFileReplaceError&) {
      // _exit skips the exit handlers the child inherited; status 0 means EFileReplaceError was
      // thrown, and 1 means the write and Commit succeeded.
      _exit(0);
    }
    _exit(1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  // A child ended by a signal fails here too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write must fail";
  EXPECT_EQ(orvtest::ReadFile(target), kOld);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"report.doc"});
}

}  // namespace
}  // namespace orv
