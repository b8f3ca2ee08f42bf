#include "InfoToolFolder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::filesystem::path OwnerLockOf(const std::filesystem::path& folder) { return folder.string() + ".lock"; }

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

std::filesystem::path MakePrivateFolder() {
  try {
    std::filesystem::path runtime = UserRuntimeFolder();
    RemoveStaleFolders(runtime);
    std::string pattern = (runtime / (std::string(kFolderPrefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) return pattern;
  } catch (const TException&) {
  }
  return {};
}

}  // namespace

TInfoToolFolder::TInfoToolFolder(const std::filesystem::path& programFolder) : folder_(MakePrivateFolder()) {
  if (folder_.empty()) return;
  owner_ = std::make_unique<TInstanceLock>(TInstanceLock::TLockFile{OwnerLockOf(folder_)});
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
