#pragma once

#include <filesystem>
#include <string>

namespace orv {

// Keeps a second copy of a program from running: an exclusive flock on a
// file named after the program's title in the user's runtime folder. The
// system drops the lock when the process ends, however it ends, so a crashed
// copy never blocks the next start.
class TInstanceLock {
 public:
  // Tries once, without waiting; never throws.
  explicit TInstanceLock(const std::string& title);
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // False when another process holds the lock or the file could not be made.
  bool Acquired() const { return fd_ >= 0; }

  static std::filesystem::path LockFilePath(const std::string& title);

 private:
  int fd_ = -1;
};

}  // namespace orv
