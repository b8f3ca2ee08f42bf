/*
 * Replaces a file's contents all at once by writing the bytes to a temporary file in the target's
 * folder. That file is preferably unnamed (O_TMPFILE) and gets a name only at Commit; otherwise it
 * is a hidden ".part" file with a random name. Commit syncs the data to disk, closes the
 * descriptor and renames the temporary file over the target, so the target shows either its old
 * contents or the whole new file. Discard, which the destructor also runs, closes and unlinks
 * anything a Commit did not move into place.
 */
#include "ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace orv {

namespace {

constexpr int kNameAttempts = 100;
constexpr size_t kNameStemLength = 64;
constexpr char kNotRegular[] = "Not a regular file";

// These are the errors open gives when the kernel or the file system offers no unnamed files; the
// constructor then falls back to a named file.
bool IsUnnamedFileUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

std::filesystem::path FolderOf(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// A link to a document stays a link: the document it names is replaced.
std::filesystem::path FollowLink(const std::filesystem::path& target) {
  struct stat info {};
  if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
  std::error_code error;
  // canonical resolves the whole chain of links, so the later rename replaces the document the
  // link names instead of the link itself.
  std::filesystem::path resolved = std::filesystem::canonical(target, error);
  if (error) throw EFileReplaceError::FromErrno(error.value());
  return resolved;
}

// Root may write any file: a file without a write bit counts as protected
// all the same.
bool MayWrite(const std::filesystem::path& file, const struct stat& info) {
  // AT_EACCESS makes the check use the effective user and group IDs.
  return (info.st_mode & 0222) != 0 && faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

// The permissions of the file to replace; none when there is no file yet.
std::optional<mode_t> CheckWritableRegularFile(const std::filesystem::path& file) {
  struct stat info {};
  if (lstat(file.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw EFileReplaceError::FromErrno(errno);
  }
  if (S_ISDIR(info.st_mode)) throw EFileReplaceError::FromErrno(EISDIR);
  if (!S_ISREG(info.st_mode)) throw EFileReplaceError(kNotRegular);
  if (!MayWrite(file, info)) throw EFileReplaceError::FromErrno(EACCES);
  // All permission bits are kept, including setuid, setgid and sticky.
  return info.st_mode & 07777;
}

}  // namespace

EFileReplaceError EFileReplaceError::FromErrno(int error) { return EFileReplaceError(std::strerror(error)); }

TReplacingFile::TReplacingFile(const std::filesystem::path& target, TReplaceRule rule, std::optional<mode_t> mode)
    : target_(target), mode_(mode) {
  if (rule == TReplaceRule::WritableRegularFile) {
    target_ = FollowLink(target);
    std::optional<mode_t> existing = CheckWritableRegularFile(target_);
    // A mode the caller gives takes precedence; otherwise the new file copies the permissions of
    // the file it replaces.
    if (!mode_) mode_ = existing;
  }
  // The temporary file lives in the target's folder because rename cannot move a file to another
  // file system.
  fd_ = open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    if (!IsUnnamedFileUnsupported(errno)) throw EFileReplaceError::FromErrno(errno);
    OpenNamedFile();
  }
  // fchmod is not affected by the umask, so the mode is applied exactly.
  if (mode_ && fchmod(fd_, *mode_) != 0) {
    int error = errno;
    // A constructor that throws gets no destructor call, so the descriptor and any named file are
    // cleaned up here.
    Discard();
    throw EFileReplaceError::FromErrno(error);
  }
}

TReplacingFile::~TReplacingFile() { Discard(); }

std::filesystem::path TReplacingFile::NameBesideTarget() const {
  static thread_local std::mt19937 random{std::random_device{}()};
  std::string suffix = std::to_string(random() % 1000000000u);
  // Cut, so that a target name near the system's limit still leaves room.
  std::string stem = target_.filename().string().substr(0, kNameStemLength);
  // For example, "/docs/a.pdf" gives a name such as "/docs/.a.pdf.123456789.part".
  return FolderOf(target_) / ("." + stem + "." + suffix + ".part");
}

// For file systems without unnamed files: a new name that nothing else has.
void TReplacingFile::OpenNamedFile() {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::filesystem::path name = NameBesideTarget();
    // O_CREAT with O_EXCL fails with EEXIST when the name is taken, so an existing file is never
    // overwritten. Only that error leads to a retry with another name.
    fd_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      tempName_ = name;
      return;
    }
    if (errno != EEXIST) throw EFileReplaceError::FromErrno(errno);
  }
  throw EFileReplaceError::FromErrno(EEXIST);
}

void TReplacingFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw EFileReplaceError::FromErrno(EBADF);
  while (!bytes.empty()) {
    ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw EFileReplaceError::FromErrno(errno);
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void TReplacingFile::Commit() {
  if (fd_ < 0) throw EFileReplaceError::FromErrno(EBADF);
  // The data reach the disk before any name points to them.
  if (fsync(fd_) != 0) throw EFileReplaceError::FromErrno(errno);
  // An unnamed file gets its name only now, when it is whole.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  // The loop is skipped when the fallback already named the file. Otherwise linkat through the
  // descriptor's /proc path gives the unnamed file a name, retrying on EEXIST up to kNameAttempts
  // times.
  for (int attempt = 0; tempName_.empty(); ++attempt) {
    std::filesystem::path name = NameBesideTarget();
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      tempName_ = name;
    else if (errno != EEXIST || attempt + 1 >= kNameAttempts)
      throw EFileReplaceError::FromErrno(errno);
  }
  int closed = close(fd_);
  // fd_ is reset before the result is checked, so that a failed close is never followed by a
  // second close in Discard.
  fd_ = -1;
  if (closed != 0) throw EFileReplaceError::FromErrno(errno);
  // When the rename fails, tempName_ is still set, so Discard later unlinks the temporary file.
  if (rename(tempName_.c_str(), target_.c_str()) != 0) throw EFileReplaceError::FromErrno(errno);
  // After the rename, that name belongs to the target, so it is forgotten and Discard will not
  // unlink it.
  tempName_.clear();
}

void TReplacingFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  // Errors from close and unlink are ignored here because this also runs from the destructor.
  if (!tempName_.empty()) unlink(tempName_.c_str());
  tempName_.clear();
}

}  // namespace orv
