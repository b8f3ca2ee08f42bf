/*
 * Runs child programs for the tests through fork and execvp, with stdout, and stderr when asked,
 * fed through one pipe that the parent drains. RunReading is the shared path. The child rewires
 * its descriptors in ExecChild, and the parent reads with ReadAll until end of file, the deadline
 * or a wanted text, then reaps the child with WaitFor. With a timeout the child leads its own
 * process group, so killing the negative pid reaches every process it started. Run and
 * RunUntilOutput differ only in the stop text and stderr handling; HaveTool builds on Run.
 */
#include "Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "PeerRequirement.h"

namespace orvtest {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void ExecChild(const std::vector<std::string>& argv, bool mergeStderr,
                            const std::filesystem::path& workDir, int outFd, int readEnd, bool ownGroup) {
  // Parent and child both call setpgid, so whichever runs first, the group exists before any kill
  // of -pid.
  if (ownGroup) setpgid(0, 0);
  dup2(outFd, 1);
  // When merged, stderr shares the pipe with stdout, so both land in one output string in the
  // order they were written.
  int err = mergeStderr ? outFd : open("/dev/null", O_WRONLY);
  dup2(err, 2);
  int in = open("/dev/null", O_RDONLY);
  dup2(in, 0);
  // The child never reads the pipe, so it closes its copy of the read end.
  close(readEnd);
  // A bad working folder and a failed exec both end the child with 127, so the parent sees the
  // same exit code for either.
  if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// Reads until the pipe closes or the deadline passes, or the output holds
// until (when not empty); false on timeout and on until.
bool ReadAll(int fd, std::string& output, bool hasDeadline, Clock::time_point deadline, const std::string& until) {
  char buffer[65536];
  for (;;) {
    if (hasDeadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // The remaining time is recomputed on every pass, so repeated reads never extend the
      // deadline.
      if (left.count() <= 0) return false;
      pollfd pfd{fd, POLLIN, 0};
      int ready = poll(&pfd, 1, static_cast<int>(left.count()));
      if (ready == 0) return false;
      // A failed poll, such as one interrupted by a signal, retries with the time still left.
      if (ready < 0) continue;
    }
    ssize_t n = read(fd, buffer, sizeof buffer);
    // A read of 0 means every writer has closed the pipe; a read error also ends reading, and both
    // count as completion, not timeout.
    if (n <= 0) return true;
    output.append(buffer, static_cast<size_t>(n));
    // Returning false makes the caller kill the group and set timedOut. This is how RunUntilOutput
    // stops a program that waits after showing its text.
    if (!until.empty() && output.find(until) != std::string::npos) return false;
  }
}

// Waits for the child; past the deadline its group is killed first.
int WaitFor(pid_t pid, bool hasDeadline, Clock::time_point deadline, bool& timedOut) {
  int status = 0;
  // Polls with WNOHANG every 10 ms until the child exits or the deadline passes; a child reaped
  // here already has its status filled in.
  while (hasDeadline && !timedOut && waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      timedOut = true;
      kill(-pid, SIGKILL);
    } else {
      usleep(10000);
    }
  }
  // With no deadline, or after the kill, this blocks until the child is reaped.
  if (!hasDeadline || timedOut) waitpid(pid, &status, 0);
  return status;
}

RunResult RunReading(const std::vector<std::string>& argv, bool mergeStderr, const std::filesystem::path& workDir,
                     std::chrono::milliseconds timeout, const std::string& until) {
  RunResult result;
  int fds[2];
  if (argv.empty() || pipe(fds) != 0) return result;
  const bool hasDeadline = timeout.count() > 0;
  // The deadline is computed even without a timeout, but only ReadAll and WaitFor use it, and only
  // when hasDeadline is set.
  const Clock::time_point deadline = Clock::now() + timeout;
  pid_t pid = fork();
  // On a failed fork (pid < 0) the parent carries on: closing the write end makes ReadAll see end
  // of file at once.
  if (pid == 0) ExecChild(argv, mergeStderr, workDir, fds[1], fds[0], hasDeadline);
  close(fds[1]);
  // pid > 0 guards against passing a failed fork's -1 to setpgid.
  if (pid > 0 && hasDeadline) setpgid(pid, pid);  // closes the race with the child's own call
  // Guarding on pid > 0 keeps a failed fork from passing -1 to kill.
  if (!ReadAll(fds[0], result.output, hasDeadline, deadline, until) && pid > 0) {
    result.timedOut = true;
    kill(-pid, SIGKILL);
  }
  close(fds[0]);
  // After a failed fork there is nothing to reap, so exitCode stays -1.
  if (pid <= 0) return result;
  int status = WaitFor(pid, hasDeadline, deadline, result.timedOut);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace

RunResult Run(const std::vector<std::string>& argv, bool mergeStderr, const std::filesystem::path& workDir,
              std::chrono::milliseconds timeout) {
  return RunReading(argv, mergeStderr, workDir, timeout, {});
}

RunResult RunUntilOutput(const std::vector<std::string>& argv, const std::string& text,
                         std::chrono::milliseconds timeout) {
  return RunReading(argv, true, {}, timeout, text);
}

bool HaveTool(const std::string& program) {
  // The program name is passed as $0, so the shell never parses it as code; command -v exits 0
  // only when it finds the name.
  if (Run({"sh", "-c", "command -v \"$0\" >/dev/null", program}).exitCode == 0) return true;
  ReportMissing(program + " (not on PATH)");
  return false;
}

}  // namespace orvtest
