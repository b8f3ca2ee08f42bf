#include "RunCache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "TestPaths.h"

namespace orvtest {

namespace fs = std::filesystem;

namespace {

// FNV-1a: stable between builds and programs, unlike std::hash.
class TFnv1a {
 public:
  void Add(std::string_view bytes) {
    for (char c : bytes) {
      hash_ ^= static_cast<unsigned char>(c);
      hash_ *= 0x100000001b3ULL;
    }
  }
  // With its length first, so that "ab"+"c" and "a"+"bc" differ.
  void AddField(std::string_view bytes) {
    Add(std::to_string(bytes.size()) + ":");
    Add(bytes);
  }
  std::string Hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
  }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// An exclusive flock on a file for the life of the object; the kernel lets
// go of it when the process dies.
class TFileLock {
 public:
  explicit TFileLock(const fs::path& path) : fd_(open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw std::runtime_error("cannot open " + path.string());
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) throw std::runtime_error("cannot lock " + path.string());
    }
  }
  ~TFileLock() { close(fd_); }
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

 private:
  int fd_;
};

}  // namespace

std::string ContentKey(std::string_view work, const std::vector<fs::path>& files) {
  TFnv1a hash;
  hash.AddField(work);
  for (const fs::path& file : files) {
    hash.AddField(file.filename().string());
    hash.AddField(ReadFile(file));
  }
  return hash.Hex();
}

fs::path SharedFolder(const std::string& key, const std::function<void(const fs::path&)>& fill) {
  const fs::path root = RunCacheDir();
  fs::create_directories(root);
  const fs::path folder = root / key;
  const fs::path done = root / (key + ".done");
  TFileLock lock(root / (key + ".lock"));
  if (!fs::exists(done)) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    fill(folder);
    WriteFile(done, "");
  }
  return folder;
}

}  // namespace orvtest
