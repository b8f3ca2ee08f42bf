/*
 * Implements the byte streams: TStream builds GetSize and WriteAll from the virtual Seek and
 * Write, TMemoryStream keeps its bytes in a vector with a signed position that may lie outside
 * them, and TFileStream wraps a stdio FILE opened through open, fstat and fdopen. Every read and
 * write takes an int32_t count, so longer data passes through WriteAll in pieces.
 */
#include "Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <utility>

#include "Exception.h"

namespace orv {

// Two seeks to reach the end and one back: the size costs three calls, and the position ends where
// it was.
int64_t TStream::GetSize() {
  int64_t position = Seek(0, TSeekOrigin::Current);
  int64_t size = Seek(0, TSeekOrigin::End);
  Seek(position, TSeekOrigin::Beginning);
  return size;
}

void TStream::WriteAll(std::string_view bytes) {
  // A 1 GiB piece still fits an int32_t count: a 3 GiB text goes as three writes.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t done = 0; done < bytes.size();) {
    const auto piece = static_cast<int32_t>(std::min(bytes.size() - done, kPiece));
    if (Write(bytes.data() + done, piece) != piece) return;
    done += static_cast<size_t>(piece);
  }
}

TMemoryStream::TMemoryStream(std::string_view bytes) : data_(bytes.begin(), bytes.end()) {}

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  int64_t size = GetSize();
  // Seek accepts any offset, so the position may be negative or past the end, and both read
  // nothing.
  if (count <= 0 || position_ < 0 || position_ >= size) return 0;
  int32_t n = static_cast<int32_t>(std::min<int64_t>(count, size - position_));
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0 || position_ < 0) return 0;
  // What lies past the end is appended rather than zero-filled and then
  // overwritten: pages are written here whole, megabytes at a time.
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  const auto at = static_cast<size_t>(position_);
  if (at > data_.size()) data_.resize(at, 0);
  // Example: 10 bytes, position 15, count 4: the gap 10..14 becomes zeros, inside is 0, and all 4
  // bytes are appended, giving 19 bytes.
  const size_t inside = std::min(data_.size() - at, static_cast<size_t>(count));
  if (inside > 0) std::memcpy(data_.data() + at, bytes, inside);
  data_.insert(data_.end(), bytes + inside, bytes + count);
  position_ += count;
  return count;
}

// No bounds are checked here; Read and Write answer 0 at a negative position.
int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::Beginning: position_ = offset; break;
    case TSeekOrigin::Current: position_ += offset; break;
    case TSeekOrigin::End: position_ = GetSize() + offset; break;
  }
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  // A negative size empties the bytes; a position past the new end is pulled back to it.
  data_.resize(static_cast<size_t>(std::max<int64_t>(size, 0)), 0);
  if (position_ > size) position_ = size;
}

void TMemoryStream::Assign(TRawBytes bytes) {
  data_ = std::move(bytes);
  position_ = 0;
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

namespace {

const char* ModeText(TFileMode mode) {
  switch (mode) {
    case TFileMode::OpenRead: return "rb";
    case TFileMode::OpenWrite: return "wb";
    case TFileMode::OpenReadWrite: return "r+b";
    case TFileMode::Create: return "w+b";
  }
  return "rb";
}

// Close-on-exec, so that no program started meanwhile inherits the file. A
// read opens without waiting, so that a FIFO cannot block it; only a regular
// file is read.
int OpenFlags(TFileMode mode) {
  switch (mode) {
    case TFileMode::OpenRead: return O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    case TFileMode::OpenWrite: return O_WRONLY | O_CLOEXEC;
    case TFileMode::OpenReadWrite: return O_RDWR | O_CLOEXEC;
    case TFileMode::Create: return O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
  }
  return O_RDONLY | O_CLOEXEC;
}

EFOpenError OpenError(const std::string& fileName, const char* reason) {
  return EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
}

FILE* OpenFile(const std::string& fileName, TFileMode mode) {
  // 0666 matters only when Create makes the file, and the umask still applies.
  int fd = open(fileName.c_str(), OpenFlags(mode), 0666);
  if (fd < 0) throw OpenError(fileName, std::strerror(errno));
  struct stat info {};
  // Only OpenRead is checked; the descriptor is closed before raising so that none is left open.
  if (mode == TFileMode::OpenRead && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    close(fd);
    throw OpenError(fileName, "Not a regular file");
  }
  // The checks are done, so later reads block as on any regular file.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // fdopen with "wb" does not empty the file: only Create's O_TRUNC does, so OpenWrite overwrites
  // in place.
  FILE* file = fdopen(fd, ModeText(mode));
  if (file == nullptr) {
    int error = errno;
    close(fd);
    throw OpenError(fileName, std::strerror(error));
  }
  return file;
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode)
    : fileName_(fileName), file_(OpenFile(fileName, mode)) {}

TFileStream::~TFileStream() { std::fclose(file_); }

int32_t TFileStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  size_t n = std::fread(buffer, 1, static_cast<size_t>(count), file_);
  // A short count without the error flag is the end of the file and answers fewer bytes; the flag
  // is cleared so that it does not hang on for later reads.
  if (n < static_cast<size_t>(count) && std::ferror(file_)) {
    std::clearerr(file_);
    throw EStreamError("Stream read error");
  }
  return static_cast<int32_t>(n);
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  size_t n = std::fwrite(buffer, 1, static_cast<size_t>(count), file_);
  // The caller sees the short count; a kept error flag would turn the next
  // short read into a read error.
  if (n < static_cast<size_t>(count)) std::clearerr(file_);
  return static_cast<int32_t>(n);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == TSeekOrigin::Beginning ? SEEK_SET : (origin == TSeekOrigin::Current ? SEEK_CUR : SEEK_END);
  // A failed seek (before the start) leaves the position as it was.
  fseeko(file_, static_cast<off_t>(offset), whence);
  return static_cast<int64_t>(ftello(file_));
}

void TFileStream::SetSize(int64_t size) {
  // Buffered writes are flushed first; left in the buffer, they would be written after the
  // truncation and lengthen the file again.
  if (size < 0 || std::fflush(file_) != 0 || ftruncate(fileno(file_), static_cast<off_t>(size)) != 0)
    throw EStreamError("Stream size error");
  fseeko(file_, static_cast<off_t>(size), SEEK_SET);
}

}  // namespace orv
