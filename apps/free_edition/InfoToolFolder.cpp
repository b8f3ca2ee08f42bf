#include "InfoToolFolder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <system_error>

#include "Exception.h"
#include "ExecuteCMD.h"
#include "RuntimeFolder.h"

namespace orv {

namespace {

constexpr char kArchiveName[] = "pdfi.dat";
constexpr char kToolName[] = "pdfi.bin";
constexpr char kFolderPrefix[] = "orvandel-pdfi-";
constexpr char kLockSuffix[] = ".lock";

std::filesystem::path OwnerLockOf(const std::filesystem::path& folder) { return folder.string() + kLockSuffix; }

bool IsOwnFolder(const std::filesystem::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

// A folder whose owner lock can be taken belongs to a run that has ended
// without cleaning up (killed, or aborted): its tool is removed.
void RemoveStaleFolders(const std::filesystem::path& runtime) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(runtime, error)) {
    const std::filesystem::path& folder = entry.path();
    if (!folder.filename().string().starts_with(kFolderPrefix) || !IsOwnFolder(folder)) continue;
    TInstanceLock owner(TInstanceLock::TLockFile{OwnerLockOf(folder)});
    if (!owner.Acquired()) continue;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::remove(OwnerLockOf(folder), ignored);
  }
}

// A name made unique by its lock file, taken before the folder exists: a
// start that clears folders of ended runs never sees a new folder unlocked.
bool TakeFreshName(const std::filesystem::path& runtime, std::filesystem::path& folder,
                   std::unique_ptr<TInstanceLock>& owner) {
  std::string lockPath = (runtime / (std::string(kFolderPrefix) + "XXXXXX" + kLockSuffix)).string();
  int made = mkstemps(lockPath.data(), sizeof kLockSuffix - 1);
  if (made < 0) return false;
  close(made);
  owner = std::make_unique<TInstanceLock>(TInstanceLock::TLockFile{lockPath});
  folder = lockPath.substr(0, lockPath.size() - (sizeof kLockSuffix - 1));
  if (owner->Acquired() && mkdir(folder.c_str(), 0700) == 0) return true;
  // A folder of that name left without its lock, or a clean-up that took
  // the lock first: try another name.
  std::error_code ignored;
  if (owner->Acquired()) std::filesystem::remove(lockPath, ignored);
  owner.reset();
  folder.clear();
  return false;
}

void MakePrivateFolder(std::filesystem::path& folder, std::unique_ptr<TInstanceLock>& owner) {
  constexpr int kNameAttempts = 8;
  try {
    std::filesystem::path runtime = UserRuntimeFolder();
    RemoveStaleFolders(runtime);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
      if (TakeFreshName(runtime, folder, owner)) return;
  } catch (const TException&) {
  }
}

}  // namespace

TInfoToolFolder::TInfoToolFolder(const std::filesystem::path& programFolder) {
  MakePrivateFolder(folder_, owner_);
  if (folder_.empty()) return;
  // The archive's password is an argument, not part of a shell command.
  RunProgram({(programFolder / kArchiveName).string(), std::string("-p") + ORV_PDFI_ARCHIVE_PASSWORD},
             folder_.string());
}

TInfoToolFolder::~TInfoToolFolder() {
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(folder_ / kToolName, ignored);
  std::filesystem::remove(folder_, ignored);
  std::filesystem::remove(OwnerLockOf(folder_), ignored);
}

}  // namespace orv
