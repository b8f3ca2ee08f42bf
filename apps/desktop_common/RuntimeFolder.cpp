#include "RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "Exception.h"

namespace orv {

namespace {

// Another user could have made the folder first, waiting for our files.
// Nothing when the folder is private to this user, else why it is not.
std::optional<std::string> WhyNotPrivate(const std::filesystem::path& folder) {
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return "it is not a folder";
  if (info.st_uid != getuid()) return "it belongs to another user";
  if ((info.st_mode & 077) != 0) return "other users have access to it";
  return std::nullopt;
}

TException Unusable(const std::filesystem::path& folder, const std::string& reason) {
  return TException("The runtime folder " + folder.string() + " cannot be used: " + reason);
}

}  // namespace

std::filesystem::path UserRuntimeFolder() {
  const char* setting = std::getenv("XDG_RUNTIME_DIR");
  if (setting != nullptr && *setting == '/' && !WhyNotPrivate(setting)) return setting;
  std::filesystem::path fallback = "/tmp/orvandel-" + std::to_string(getuid());
  if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) throw Unusable(fallback, std::strerror(errno));
  if (auto reason = WhyNotPrivate(fallback)) throw Unusable(fallback, *reason);
  return fallback;
}

}  // namespace orv
