#include "platform/file_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "host_files.h"
#include "host_paths.h"
#include "platform/win32_error.h"
#include "win32_error_from_errno.h"

namespace platform {
namespace {

constexpr std::size_t kBlockSize = 1 << 20;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

Descriptor Open(std::string_view path, int flags) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host || host->empty()) {
    errno = ENOENT;
    return Descriptor(-1);
  }
  int fd;
  do {
    fd = ::open(host->c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return Descriptor(fd);
}

// Whether the descriptor is a regular file, which then loses O_NONBLOCK (opened with it, a FIFO
// or a device at the name cannot block the open); false with errno set otherwise.
bool IsRegularFile(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) {
    errno = EACCES;
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Copies from the source's position to its end in the kernel; nullopt when the kernel cannot
// copy between these two files (the caller falls back to reading and writing).
std::optional<bool> CopyInKernel(int from, int to, off_t start) {
  bool copied_any = false;
  off_t written_end = start;
  while (true) {
    const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, kBlockSize * 64, 0);
    if (copied > 0) {
      copied_any = true;
      // Start writing this block to the disk now, so that the sync at the end finds little
      // left to do and the copy and the disk work overlap.
      ::sync_file_range(to, written_end, copied, SYNC_FILE_RANGE_WRITE);
      written_end += copied;
      continue;
    }
    if (copied == 0) return true;
    if (errno == EINTR) continue;
    const bool unsupported = errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                             errno == EOPNOTSUPP || errno == EBADF;
    if (unsupported && !copied_any) return std::nullopt;
    return false;
  }
}

bool CopyThroughBuffer(int from, int to) {
  std::unique_ptr<char[]> buffer(new char[kBlockSize]);
  while (true) {
    const ssize_t got = ::read(from, buffer.get(), kBlockSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    if (!WriteAll(to, std::string_view(buffer.get(), static_cast<std::size_t>(got)))) {
      return false;
    }
  }
}

}  // namespace

AppendResult AppendFile(std::string_view source, std::string_view target) {
  AppendResult result;
  Descriptor from = Open(source, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK);
  if (!from.valid() || !IsRegularFile(from.get())) {
    result.error = Win32ErrorFromErrno(errno);
    result.step = AppendStep::kOpenSource;
    return result;
  }
  Descriptor to = Open(target, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK);
  const off_t end = to.valid() && IsRegularFile(to.get()) ? ::lseek(to.get(), 0, SEEK_END) : -1;
  if (end < 0) {
    result.error = Win32ErrorFromErrno(errno);
    result.step = AppendStep::kOpenTarget;
    return result;
  }
  result.target_size_before = static_cast<uint64_t>(end);

  std::optional<bool> copied = CopyInKernel(from.get(), to.get(), end);
  if (!copied) copied = CopyThroughBuffer(from.get(), to.get());
  if (!*copied || ::fdatasync(to.get()) != 0) {
    result.error = Win32ErrorFromErrno(errno);
    result.step = AppendStep::kCopy;
  }
  return result;
}

uint32_t TruncateFile(std::string_view path, uint64_t size) {
  Descriptor file = Open(path, O_WRONLY);
  if (!file.valid()) return Win32ErrorFromErrno(errno);
  if (::ftruncate(file.get(), static_cast<off_t>(size)) != 0 || ::fsync(file.get()) != 0) {
    return Win32ErrorFromErrno(errno);
  }
  return kErrorSuccess;
}

uint32_t CutBackFile(std::string_view path, const FileIdentity& identity, uint64_t size) {
  Descriptor file = Open(path, O_WRONLY | O_NOFOLLOW);
  if (!file.valid()) return Win32ErrorFromErrno(errno);
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return Win32ErrorFromErrno(errno);
  const FileIdentity found{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  if (!S_ISREG(info.st_mode) || !(found == identity)) return kErrorFileInvalid;
  if (static_cast<uint64_t>(info.st_size) <= size) return kErrorSuccess;
  if (::ftruncate(file.get(), static_cast<off_t>(size)) != 0 || ::fsync(file.get()) != 0) {
    return Win32ErrorFromErrno(errno);
  }
  return kErrorSuccess;
}

}  // namespace platform
