/*
 * Takes the single-instance lock. The title constructor finds the path in the runtime folder and
 * records a failure there as the problem. Lock then opens the file and tries a non-blocking
 * exclusive flock, keeping the descriptor only when it gets the lock, and the destructor closes
 * it.
 */
#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Exception.h"
#include "RuntimeFolder.h"

namespace orv {

std::filesystem::path TInstanceLock::LockFilePath(const std::string& title) {
  return UserRuntimeFolder() / (title + ".lock");
}

TInstanceLock::TInstanceLock(const std::string& title) {
  std::filesystem::path path;
  try {
    path = LockFilePath(title);
  } catch (const TException& error) {
    problem_ = error.what();
    return;
  }
  Lock(path);
}

TInstanceLock::TInstanceLock(const TLockFile& file) { Lock(file.path); }

void TInstanceLock::Lock(const std::filesystem::path& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    problem_ = "Cannot open the lock file " + path.string() + ": " + std::strerror(errno);
    return;
  }
  // A lock held elsewhere leaves the problem empty and the descriptor at -1, so Acquired is false
  // while Problem stays empty.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
}

TInstanceLock::~TInstanceLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace orv
