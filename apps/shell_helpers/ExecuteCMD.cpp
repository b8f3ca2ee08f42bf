#include "ExecuteCMD.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <string_view>
#include <thread>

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

using TClock = std::chrono::steady_clock;

int MillisecondsLeft(TClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// Drains the pipe until every writer has closed it. Polling a non-blocking
// read end keeps the child from ever stalling on a full pipe. Nothing when
// the deadline passes first.
std::optional<std::string> ReadOutput(int readEnd, pid_t child, TClock::time_point deadline) {
  fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) | O_NONBLOCK);
  std::string output;
  char buffer[65536];
  for (;;) {
    pollfd waitFor{readEnd, POLLIN, 0};
    int ready = poll(&waitFor, 1, MillisecondsLeft(deadline));
    if (ready == 0) return std::nullopt;
    if (ready < 0 && errno != EINTR) break;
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

// The child's wait status; nothing when the deadline passed first. A child
// reaped elsewhere gives a plain exit with code 0.
std::optional<int> WaitForExit(pid_t child, TClock::time_point deadline) {
  for (;;) {
    int status = 0;
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return status;
    if (done < 0 && errno != EINTR) return 0;
    if (TClock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TProgramRun Ended(int waitStatus, std::string output) {
  if (WIFSIGNALED(waitStatus)) return {TProgramEnd::Signalled, WTERMSIG(waitStatus), std::move(output)};
  return {TProgramEnd::Exited, WEXITSTATUS(waitStatus), std::move(output)};
}

// The program's standard input: the text in a pipe that holds it whole, or
// /dev/null. False when the text does not fit.
bool PrepareInput(TSpawnFileActions& actions, const std::string& text, std::optional<TFileDescriptor>& readEnd) {
  if (text.empty()) {
    posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    return true;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  readEnd.emplace(ends[0]);
  TFileDescriptor writeEnd(ends[1]);
  fcntl(writeEnd.Get(), F_SETFL, O_NONBLOCK);
  if (write(writeEnd.Get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
  posix_spawn_file_actions_adddup2(actions.Get(), readEnd->Get(), STDIN_FILENO);
  return true;
}

// Collects what the started child prints, within the time bound; a child
// that runs past it is ended with its process group, and its run counts as
// failed.
TProgramRun Collect(TFileDescriptor& readEnd, pid_t child, std::chrono::milliseconds timeout) {
  const TClock::time_point deadline = TClock::now() + timeout;
  std::optional<std::string> output = ReadOutput(readEnd.Get(), child, deadline);
  // Closed before the wait, so a child still writing gets EPIPE instead of
  // waiting for a reader forever.
  readEnd.Close();
  if (output) {
    if (std::optional<int> status = WaitForExit(child, deadline)) return Ended(*status, std::move(*output));
  }
  kill(-child, SIGKILL);
  WaitForExit(child, TClock::time_point::max());
  return {TProgramEnd::TimedOut, 0, {}};
}

}  // namespace

TProgramRun RunProgramForStatus(const std::vector<std::string>& arguments, const std::string& workFolder,
                                const std::string& standardInput, std::chrono::milliseconds timeout) {
  int ends[2];
  if (arguments.empty() || pipe2(ends, O_CLOEXEC) != 0) return {};
  TFileDescriptor readEnd(ends[0]);
  TFileDescriptor writeEnd(ends[1]);

  TSpawnFileActions actions;
  // The pipe first: in a process started without input, it may itself be fd 0.
  posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDERR_FILENO);
  std::optional<TFileDescriptor> inputEnd;
  if (!PrepareInput(actions, standardInput, inputEnd)) return {};
  // Only the three standard files reach the program, whatever else is open.
  posix_spawn_file_actions_addclosefrom_np(actions.Get(), STDERR_FILENO + 1);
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
  inputEnd.reset();
  if (started != 0) return {};
  return Collect(readEnd, child, timeout);
}

std::string RunProgram(const std::vector<std::string>& arguments, const std::string& workFolder,
                       const std::string& standardInput, std::chrono::milliseconds timeout) {
  return RunProgramForStatus(arguments, workFolder, standardInput, timeout).output;
}

std::string RunConsoleCommand(const std::string& commandLine, const std::string& workFolder) {
  return RunProgram({"/bin/sh", "-c", commandLine}, workFolder);
}

std::string AsOperand(const std::string& path) { return path.starts_with('-') ? "./" + path : path; }

}  // namespace orv
