#include "ShellOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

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
  // The child runs on its own; reap it without waiting when it is done
  // already, so a quick opener leaves no zombie.
  waitpid(child, nullptr, WNOHANG);
}

void TXdgOpener::Open(const std::string& fileName) { SpawnDetached({"xdg-open", fileName}); }

}  // namespace orv
