/*
 * Picks a folder for this user's runtime files: XDG_RUNTIME_DIR when it is an absolute path to a
 * private folder, else /tmp/orvandel-<uid>, made if absent; a fallback that cannot be made or is
 * not private throws TException.
 */
#include "RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "Exception.h"

namespace orv {

namespace {

// Another user could have made the folder first, waiting for our files.
bool IsPrivateFolder(const std::filesystem::path& folder) {
  struct stat info {};
  // lstat does not follow a symbolic link, so a link to a folder fails S_ISDIR.
  if (lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::filesystem::path UserRuntimeFolder() {
  const char* setting = std::getenv("XDG_RUNTIME_DIR");
  if (setting != nullptr && *setting == '/' && IsPrivateFolder(setting)) return setting;
  std::filesystem::path fallback = "/tmp/orvandel-" + std::to_string(getuid());
  if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
    throw TException("Cannot create the folder " + fallback.string());
  if (!IsPrivateFolder(fallback)) throw TException("The folder " + fallback.string() + " is not private");
  return fallback;
}

}  // namespace orv
