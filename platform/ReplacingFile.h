#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Exception.h"

namespace orv {

// Raised by TReplacingFile; Reason() is the one-line cause ("Permission
// denied", "Not a regular file").
class EFileReplaceError : public TException {
 public:
  explicit EFileReplaceError(const std::string& reason) : TException(reason) {}
  static EFileReplaceError FromErrno(int error);
};

// What may stand at the target name before it is replaced.
enum class TReplaceRule {
  // Only a regular file the user may write; a link is followed to the file it
  // names, which is the one replaced (a document reached through a link).
  WritableRegularFile,
  // Any entry; a link there is itself replaced, never written through.
  AnyEntry,
};

// A file written beside its target and put in its place only when complete:
// until Commit the target is untouched, and a write that fails (a full disk,
// a file size limit) or a process that ends first leaves it as it was. Where
// the file system allows, the new file has no name until Commit, so not even
// a killed process leaves a partial file behind. Open files are close-on-exec.
// One thread at a time.
class TReplacingFile {
 public:
  // Checks what stands at target under rule and opens the new file in the
  // target's folder. mode: the new file's permissions; without it a replaced
  // file keeps its own, and a new one gets 0666 less the umask. Raises
  // EFileReplaceError.
  TReplacingFile(const std::filesystem::path& target, TReplaceRule rule, std::optional<mode_t> mode = std::nullopt);
  // Removes the new file unless it was committed.
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // Raises EFileReplaceError; the target stays as it was.
  void Write(std::string_view bytes);
  // Flushes the new file to disk and renames it over the target. Raises
  // EFileReplaceError, and then the target stays as it was.
  void Commit();

 private:
  void OpenNamedFile();
  std::filesystem::path NameBesideTarget() const;
  void Discard();

  std::filesystem::path target_;
  std::optional<mode_t> mode_;
  int fd_ = -1;
  // Empty while the new file has no name (an unnamed temporary file).
  std::filesystem::path tempName_;
};

}  // namespace orv
