#include "ExecuteCMD.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "Limits.h"

extern char** environ;

namespace orv {

namespace {

class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : fd_(fd) {}
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  ~TFileDescriptor() { Close(); }
  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// One of posix_spawn's set-up objects, destroyed on every path.
template <typename T, int (*Init)(T*), int (*Destroy)(T*)>
class TSpawnObject {
 public:
  TSpawnObject() { Init(&object_); }
  TSpawnObject(const TSpawnObject&) = delete;
  TSpawnObject& operator=(const TSpawnObject&) = delete;
  ~TSpawnObject() { Destroy(&object_); }
  T* Get() { return &object_; }

 private:
  T object_;
};

using TSpawnFileActions =
    TSpawnObject<posix_spawn_file_actions_t, posix_spawn_file_actions_init, posix_spawn_file_actions_destroy>;
using TSpawnAttributes = TSpawnObject<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

// The child gets its own process group, so that a runaway program can be
// stopped together with what it started, and default signal handling, so
// that pipelines in a command end as they would in a terminal.
void PrepareChildAttributes(TSpawnAttributes& attributes) {
  sigset_t none, pipeSignal;
  sigemptyset(&none);
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  posix_spawnattr_setsigmask(attributes.Get(), &none);
  posix_spawnattr_setsigdefault(attributes.Get(), &pipeSignal);
  posix_spawnattr_setpgroup(attributes.Get(), 0);
  posix_spawnattr_setflags(attributes.Get(), POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

void AppendWithoutNul(std::string& output, std::string_view data) {
  while (!data.empty()) {
    size_t nul = data.find('\0');
    output.append(data.substr(0, nul));
    data.remove_prefix(nul == std::string_view::npos ? data.size() : nul + 1);
  }
}

// Drains the pipe until every writer has closed it. Polling a non-blocking
// read end keeps the child from ever stalling on a full pipe.
std::string ReadOutput(int readEnd, pid_t child) {
  fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) | O_NONBLOCK);
  std::string output;
  char buffer[65536];
  for (;;) {
    pollfd waitFor{readEnd, POLLIN, 0};
    if (poll(&waitFor, 1, -1) < 0 && errno != EINTR) break;
    ssize_t n = read(readEnd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      break;
    }
    AppendWithoutNul(output, std::string_view(buffer, static_cast<size_t>(n)));
    if (output.size() >= limits::kMaxCommandOutput) {
      output.resize(limits::kMaxCommandOutput);
      kill(-child, SIGKILL);
      break;
    }
  }
  return output;
}

void WaitForExit(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::string RunProgram(const std::vector<std::string>& arguments, const std::string& workFolder) {
  int ends[2];
  if (arguments.empty() || pipe2(ends, O_CLOEXEC) != 0) return {};
  TFileDescriptor readEnd(ends[0]);
  TFileDescriptor writeEnd(ends[1]);

  TSpawnFileActions actions;
  // The pipe first: in a process started without input, it may itself be fd 0.
  posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDERR_FILENO);
  posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!workFolder.empty()) posix_spawn_file_actions_addchdir_np(actions.Get(), workFolder.c_str());
  TSpawnAttributes attributes;
  PrepareChildAttributes(attributes);

  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t child = 0;
  int started = posix_spawnp(&child, argv[0], actions.Get(), attributes.Get(), argv.data(), environ);
  // Our copy of the write end must go at once, or the read below never ends.
  writeEnd.Close();
  if (started != 0) return {};
  std::string output = ReadOutput(readEnd.Get(), child);
  // Closed before the wait, so a child still writing gets EPIPE instead of
  // waiting for a reader forever.
  readEnd.Close();
  WaitForExit(child);
  return output;
}

std::string RunConsoleCommand(const std::string& commandLine, const std::string& workFolder) {
  return RunProgram({"/bin/sh", "-c", commandLine}, workFolder);
}

std::string AsOperand(const std::string& path) { return path.starts_with('-') ? "./" + path : path; }

}  // namespace orv
