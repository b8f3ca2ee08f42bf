#include "ShellOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "Exception.h"

extern char** environ;

namespace orv {
namespace {

// posix_spawn attributes and file actions, released on every path.
class TSpawnSetup {
 public:
  TSpawnSetup() {
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID);
    for (int fd = 0; fd <= 2; ++fd)
      posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    // The viewer may outlive us: it must not hold our documents open.
    posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;

  const posix_spawnattr_t* Attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t* Actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

// The child runs on its own, possibly for as long as the program; a waiter
// thread of its own collects its exit so that no zombie is left behind,
// and the caller does not wait.
void ReapWhenDone(pid_t child) {
  try {
    std::thread([child] {
      while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child is started all the same, and at worst
    // stays a zombie until the program ends.
  }
}

}  // namespace

void SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) throw TException("No program to start");
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  TSpawnSetup setup;
  pid_t child = 0;
  int error = posix_spawnp(&child, args[0], setup.Actions(), setup.Attributes(), args.data(), environ);
  if (error != 0) throw TException("Cannot start " + argv[0] + ": " + std::strerror(error));
  ReapWhenDone(child);
}

void TXdgOpener::Open(const std::string& fileName) { SpawnDetached({"xdg-open", fileName}); }

}  // namespace orv
