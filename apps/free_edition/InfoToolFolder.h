#pragma once

#include <filesystem>
#include <memory>

#include "InstanceLock.h"

namespace orv {

// The PDF information tool "pdfi.bin", unpacked from the archive "pdfi.dat"
// of the program folder for one program run. The program folder may be
// read-only (an installed copy), so the tool goes into a private folder of
// its own under the user's runtime folder; destruction deletes the tool and
// that folder. A failed unpack is not reported here: the page count then
// finds no tool and says the file cannot be read. The folder's owner lock
// (beside it, "<folder>.lock") is held for the run, so that a later run can
// tell the folder of a run that was killed and remove it.
class TInfoToolFolder {
 public:
  explicit TInfoToolFolder(const std::filesystem::path& programFolder);
  ~TInfoToolFolder();
  TInfoToolFolder(const TInfoToolFolder&) = delete;
  TInfoToolFolder& operator=(const TInfoToolFolder&) = delete;

  // The folder that holds pdfi.bin, the working folder for running it; empty
  // when no private folder could be made.
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<TInstanceLock> owner_;
};

}  // namespace orv
