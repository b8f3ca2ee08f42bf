#include "ShellOpener.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Exception.h"
#include "TestPaths.h"

namespace orv {
namespace {

// Up to 20 s: a busy machine may be slow to start the program.
bool WaitForFile(const std::filesystem::path& path) {
  for (int i = 0; i < 2000 && !std::filesystem::exists(path); ++i)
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

// Children of this process whose arguments hold mark, running or ended and
// not yet reaped (an ended one keeps no arguments: it counts by its name).
int Children(const std::string& mark, const std::string& name) {
  int children = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream statFile(entry.path() / "stat");
    std::string stat;
    if (!std::getline(statFile, stat)) continue;
    // "pid (name) state ppid ...": the name may hold blanks, so read after ')'.
    auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent != getpid()) continue;
    const std::string arguments = orvtest::ReadFile(entry.path() / "cmdline");
    if (arguments.find(mark) != std::string::npos || (state == 'Z' && stat.find("(" + name + ")") != std::string::npos))
      ++children;
  }
  return children;
}

// Up to 20 s for the count of Children(mark, name) to reach expected: a
// child may not have started its program yet when the spawn returns, and an
// ended one is reaped when its waiter gets the processor. The last count.
int WaitForChildren(const std::string& mark, const std::string& name, int expected) {
  int children = Children(mark, name);
  for (int i = 0; i < 2000 && children != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    children = Children(mark, name);
  }
  return children;
}

// The children cannot end before the test lets them, so a caller that waited
// for one would never get past the spawning; once let go, they end and are
// reaped without the caller's help.
TEST(SpawnDetachedTest, FinishedChildrenAreReapedWithoutWaitingForThem) {
  constexpr int kChildren = 5;
  const std::filesystem::path go = orvtest::ScratchDir() / "go-reaped";
  // A copy of the shell under a name of its own tells its ended children apart.
  const std::filesystem::path shell = orvtest::ScratchDir() / "waitgo";
  std::filesystem::copy_file("/bin/sh", shell);
  for (int i = 0; i < kChildren; ++i)
    SpawnDetached({shell.string(), "-c", "while [ ! -e \"$0\" ]; do sleep 0.02; done", go.string()});
  EXPECT_EQ(WaitForChildren(go.string(), "waitgo", kChildren), kChildren) << "the children still wait";
  orvtest::WriteFile(go, "");
  EXPECT_EQ(WaitForChildren(go.string(), "waitgo", 0), 0) << "ended children are reaped";
}

// A viewer started for a document may outlive the program: it must hold
// none of the program's files or pipes open. The child's shell lists what it
// holds (its own copy of the redirected output among them).
TEST(SpawnDetachedTest, ChildInheritsNoneOfTheCallersFiles) {
  auto folder = orvtest::ScratchDir();
  orvtest::WriteFile(folder / "open.doc", "{\\rtf1}");
  int file = open((folder / "open.doc").c_str(), O_RDONLY);
  int ends[2];
  ASSERT_GE(file, 0);
  ASSERT_EQ(pipe(ends), 0);
  const std::string listing = (folder / "fds.txt").string();
  SpawnDetached({"/bin/sh", "-c", "ls -l /proc/$$/fd > '" + listing + ".part'; mv '" + listing + ".part' '" +
                                      listing + "'"});
  close(file);
  close(ends[0]);
  close(ends[1]);
  ASSERT_TRUE(WaitForFile(listing));
  const std::string fds = orvtest::ReadFile(listing);
  EXPECT_EQ(fds.find("open.doc"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("pipe:"), std::string::npos) << fds;
}

TEST(SpawnDetachedTest, MissingProgramRaises) {
  EXPECT_THROW(SpawnDetached({"orv-no-such-program"}), TException);
  EXPECT_THROW(SpawnDetached({}), TException);
}

}  // namespace
}  // namespace orv
