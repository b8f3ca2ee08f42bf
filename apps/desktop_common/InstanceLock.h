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
  // A lock file named outright, for what lives as long as its holder.
  struct TLockFile {
    std::filesystem::path path;
  };

  // Both try once, without waiting; never throw.
  explicit TInstanceLock(const std::string& title);
  explicit TInstanceLock(const TLockFile& file);
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // False when another process holds the lock or the file could not be made.
  bool Acquired() const { return fd_ >= 0; }
  // Why the lock could not even be tried (an unusable runtime folder, a lock
  // file that cannot be made); empty when it was tried.
  const std::string& Problem() const { return problem_; }

  static std::filesystem::path LockFilePath(const std::string& title);

 private:
  void Lock(const std::filesystem::path& path);

  int fd_ = -1;
  std::string problem_;
};

}  // namespace orv
