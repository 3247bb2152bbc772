#include "platform/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>

#include "platform/files.h"
#include "platform/paths.h"
#include "profile_text.h"

namespace platform {
namespace {

/// The text of the profile file, or nullopt when it cannot be reached or read.
std::optional<std::string> ReadProfile(std::string_view file) {
  std::optional<std::string> host = ToHostPath(file);
  if (!host) return std::nullopt;
  std::string text;
  if (!ReadWholeFile(*host, &text)) return std::nullopt;
  return text;
}

size_t StoreCut(std::string_view text, std::string* out, size_t size) {
  size_t stored = size == 0 ? 0 : std::min(text.size(), size - 1);
  out->assign(text.substr(0, stored));
  return stored;
}

/// An optional sign and the leading decimal digits; a number beyond the range of int is
/// clamped to INT_MIN or INT_MAX rather than wrapped, so a huge value never turns negative.
int ParseLeadingInt(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = std::min<int64_t>(magnitude * 10 + (text[i] - '0'), limit);
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

/// An exclusive flock on the profile file itself for one read-modify-write, so that
/// concurrent writers do not lose each other's values. The file is created empty when missing
/// (an empty profile reads as a missing one). Since every write renames a new file over the old
/// one, a lock won on a file that has meanwhile been replaced is dropped and taken again.
class ProfileWriteLock {
 public:
  ProfileWriteLock() = default;
  ~ProfileWriteLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  ProfileWriteLock(const ProfileWriteLock&) = delete;
  ProfileWriteLock& operator=(const ProfileWriteLock&) = delete;

  /// False when the file cannot be opened or created (for example, its folder is missing).
  bool Acquire(const std::string& host_path) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      bool created = false;
      int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT) {
        fd = ::open(host_path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        created = fd >= 0;
      }
      if (fd < 0) return false;
      int locked;
      do {
        locked = ::flock(fd, LOCK_EX);
      } while (locked != 0 && errno == EINTR);
      if (locked != 0) {
        ::close(fd);
        return false;
      }
      if (StillNamedBy(fd, host_path)) {
        fd_ = fd;
        created_ = created;
        return true;
      }
      ::close(fd);
    }
    return false;
  }

  /// True when Acquire made the file.
  bool created() const { return created_; }

 private:
  static bool StillNamedBy(int fd, const std::string& host_path) {
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::stat(host_path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
  }

  int fd_ = -1;
  bool created_ = false;
};

}  // namespace

size_t GetPrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view default_value, std::string* out, size_t size,
                               std::string_view file) {
  if (out == nullptr) return 0;
  std::optional<std::string> text = ReadProfile(file);
  std::optional<std::string_view> value;
  if (text) value = profile_text::FindValue(*text, section, key);
  return StoreCut(value ? *value : default_value, out, size);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int default_value,
                         std::string_view file) {
  std::optional<std::string> text = ReadProfile(file);
  if (!text) return default_value;
  std::optional<std::string_view> value = profile_text::FindValue(*text, section, key);
  // An empty value counts as missing, as on Windows ("TIMEOUT=" keeps the default).
  if (!value || value->empty()) return default_value;
  return ParseLeadingInt(*value);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view file) {
  if (!profile_text::IsWritable(section, key, value)) return false;
  std::optional<std::string> host = ToHostPath(file);
  if (!host) return false;

  ProfileWriteLock lock;
  if (!lock.Acquire(*host)) return false;
  std::string text;
  bool ok = ReadWholeFile(*host, &text);
  if (ok) {
    std::string error;
    ok = ReplaceFileAtomically(*host, profile_text::SetValue(text, section, key, value), &error);
  }
  // Nobody else can have replaced the file we made while we hold its lock.
  if (!ok && lock.created()) ::unlink(host->c_str());
  return ok;
}

}  // namespace platform
