#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>

#include "host_files.h"
#include "host_paths.h"
#include "platform/win32_error.h"
#include "removal_on_termination.h"

namespace platform {
namespace {

std::string Describe(const char* operation, const std::string& path) {
  return std::string(operation) + " " + path + ": " + std::strerror(errno);
}

// A replacement is written under ".hcq<hash>.<pid>.<number>.tmp" beside its target, where
// <hash> stands for the target's file name: short enough beside any name a folder can hold, and
// still telling the temporaries of one target from those of its neighbours. A crash between
// the write and the rename leaves one behind: the next replacement of the same file removes
// those whose process is gone, so none accumulate.
constexpr std::string_view kTemporarySuffix = ".tmp";

/// FNV-1a, 64 bits, of the name as hexadecimal digits.
std::string NameHash(std::string_view name) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  char digits[17];
  std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

/// Where the temporaries of `target` live and how their names begin.
struct Temporaries {
  std::string folder;  // the target's folder as written, with its final slash; "" for none
  std::string prefix;  // ".hcq<hash>."
};

Temporaries TemporariesOf(const std::string& target) {
  const size_t name_start = target.rfind('/') + 1;  // 0 when there is no slash
  return {target.substr(0, name_start), TemporaryPrefixOf(target.substr(name_start))};
}

/// The process that made a temporary named `prefix` + "<pid>.<number>.tmp" is gone.
bool OwnerIsGone(std::string_view name, std::string_view prefix) {
  if (!name.ends_with(kTemporarySuffix)) return false;  // not one of ours
  name.remove_prefix(prefix.size());
  pid_t pid = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '.') {
    return false;
  }
  return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

void RemoveStaleTemporaries(const Temporaries& temporaries) {
  const std::string folder = temporaries.folder.empty() ? "." : temporaries.folder;
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing.get())) {
    std::string_view name = entry->d_name;
    if (name.starts_with(temporaries.prefix) && OwnerIsGone(name, temporaries.prefix)) {
      ::unlinkat(::dirfd(listing.get()), entry->d_name, 0);
    }
  }
}

/// Creates a new temporary file for replacing `target` (O_EXCL) after removing the stale ones;
/// -1 (errno set) when it cannot. A termination signal removes it until it is renamed.
int CreateTemporary(const std::string& target, std::string* path) {
  const Temporaries temporaries = TemporariesOf(target);
  RemoveStaleTemporaries(temporaries);
  const std::string stem =
      temporaries.folder + temporaries.prefix + std::to_string(::getpid()) + ".";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = stem + std::to_string(random()) + std::string(kTemporarySuffix);
    // Announced before it exists: a signal in between finds nothing to remove.
    RemoveOnTermination(*path);
    int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    KeepOnTermination();
    if (errno != EEXIST) return -1;
  }
  return -1;
}

void RemoveTemporary(const std::string& path) {
  ::unlink(path.c_str());
  KeepOnTermination();
}

/// The file that writing to `path` reaches: symbolic links are followed to their end (a
/// dangling one names the file to be made), as opening the path for writing would.
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    char target[PATH_MAX];
    ssize_t length = ::readlink(path.c_str(), target, sizeof(target) - 1);
    if (length <= 0) break;
    std::string link(target, static_cast<size_t>(length));
    path = link[0] == '/' ? link : path.substr(0, path.rfind('/') + 1) + link;
  }
  return path;
}

/// Gives the new file the owner and permission bits of the one it replaces; false when the
/// owner cannot be kept (only its owner's group or root may give a file away).
bool TakeOverModeAndOwner(int fd, const struct stat& original) {
  if ((original.st_uid != ::geteuid() || original.st_gid != ::getegid()) &&
      ::fchown(fd, original.st_uid, original.st_gid) != 0) {
    return false;
  }
  return ::fchmod(fd, original.st_mode & 07777) == 0;  // after chown, which drops set-id bits
}

/// An open file that replaces `target`: either a temporary beside it, renamed over it by
/// FinishReplacement, or, where a new file would differ from a plain open for writing (the
/// owner cannot be kept, the file has other names, it is no plain file, or the folder takes no
/// new file), the target itself, emptied.
struct Replacement {
  int fd = -1;
  std::string temporary;  // empty when written in place
  std::string target;     // the file reached through any links
};

bool OpenReplacementFile(const std::string& host_path, Replacement* replacement) {
  replacement->target = FollowLinks(host_path);
  const std::string& target = replacement->target;
  struct stat original;
  const bool exists = ::stat(target.c_str(), &original) == 0;
  if (exists) {
    if (S_ISDIR(original.st_mode)) {
      errno = EISDIR;
      return false;
    }
    // A file its user may not write is refused, as opening it for writing would be.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
  }
  bool in_place = exists && (!S_ISREG(original.st_mode) || original.st_nlink > 1);
  if (!in_place) {
    replacement->fd = CreateTemporary(target, &replacement->temporary);
    if (replacement->fd >= 0) {
      if (exists && !TakeOverModeAndOwner(replacement->fd, original)) {
        ::close(replacement->fd);
        RemoveTemporary(replacement->temporary);
        in_place = true;
      }
    } else {
      in_place = exists && (errno == EACCES || errno == EPERM);
    }
  }
  if (in_place) {
    replacement->temporary.clear();
    replacement->fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  }
  return replacement->fd >= 0;
}

/// Puts a closed replacement in place; `ok` tells whether everything written so far succeeded.
/// On failure a temporary is removed and the target left as it was.
bool FinishReplacement(const Replacement& replacement, bool ok) {
  if (replacement.temporary.empty()) return ok;
  ok = ok && ::rename(replacement.temporary.c_str(), replacement.target.c_str()) == 0;
  if (ok) {
    KeepOnTermination();
  } else {
    RemoveTemporary(replacement.temporary);
  }
  return ok;
}

FileVersion VersionFromStat(const struct stat& info) {
  FileVersion version;
  version.device = static_cast<uint64_t>(info.st_dev);
  version.inode = static_cast<uint64_t>(info.st_ino);
  version.size = static_cast<uint64_t>(info.st_size);
  version.modified_seconds = info.st_mtim.tv_sec;
  version.modified_nanoseconds = info.st_mtim.tv_nsec;
  version.changed_seconds = info.st_ctim.tv_sec;
  version.changed_nanoseconds = info.st_ctim.tv_nsec;
  return version;
}

std::atomic<size_t> settings_file_opens{0};

}  // namespace

bool WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    contents.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool ReplaceFileAtomically(const std::string& host_path, std::string_view contents,
                           std::string* error) {
  Replacement replacement;
  if (!OpenReplacementFile(host_path, &replacement)) {
    *error = Describe("open a replacement for", host_path);
    return false;
  }
  const std::string& written =
      replacement.temporary.empty() ? replacement.target : replacement.temporary;
  bool ok = WriteAll(replacement.fd, contents);
  if (!ok) *error = Describe("write", written);
  if (ok && ::fsync(replacement.fd) != 0) {
    ok = false;
    *error = Describe("fsync", written);
  }
  if (::close(replacement.fd) != 0 && ok) {
    ok = false;
    *error = Describe("close", written);
  }
  if (!FinishReplacement(replacement, ok) && ok) {
    ok = false;
    *error = Describe("rename to", replacement.target);
  }
  return ok;
}

std::string TemporaryPrefixOf(std::string_view file_name) {
  return ".hcq" + NameHash(file_name) + ".";
}

std::optional<FileVersion> VersionOf(const std::string& host_path) {
  struct stat info;
  if (::stat(host_path.c_str(), &info) != 0) return std::nullopt;
  return VersionFromStat(info);
}

size_t SettingsFileOpenCount() { return settings_file_opens.load(); }

uint32_t ReadSettingsFile(const std::string& host_path, std::string* contents,
                          std::optional<FileVersion>* version) {
  contents->clear();
  if (version != nullptr) version->reset();
  // Time stamps come from the coarse clock: taken before the read, it tells a version changed
  // in the tick of the read, whose later change could keep the same stamp.
  timespec read_start{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &read_start);
  ++settings_file_opens;
  int fd = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kErrorFileNotFound : kErrorAccessDenied;
  std::unique_ptr<int, void (*)(int*)> closing(&fd, [](int* open) { ::close(*open); });
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return kErrorAccessDenied;
  if (static_cast<uint64_t>(info.st_size) > kSettingsFileLimit) return kErrorFileTooLarge;
  const bool settled =
      info.st_mtim.tv_sec < read_start.tv_sec ||
      (info.st_mtim.tv_sec == read_start.tv_sec && info.st_mtim.tv_nsec < read_start.tv_nsec);
  if (version != nullptr && settled) *version = VersionFromStat(info);
  char buffer[65536];
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return kErrorAccessDenied;
    if (got == 0) return kErrorSuccess;
    contents->append(buffer, static_cast<size_t>(got));
    if (contents->size() > kSettingsFileLimit) return kErrorFileTooLarge;  // grew meanwhile
  }
}

bool ReadFileContents(std::string_view path, std::string* contents) {
  std::optional<std::string> host = ToHostPath(path);
  return host && !host->empty() && ReadWholeFile(*host, contents);
}

std::unique_ptr<TextFile> TextFile::Open(std::string_view path, const char* mode) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return nullptr;
  // Line ends are translated here, not by the C library; "e" keeps the file from children.
  std::string binary_mode = std::string(mode) + "be";
  std::FILE* file = std::fopen(host->c_str(), binary_mode.c_str());
  if (file == nullptr) return nullptr;
  return std::unique_ptr<TextFile>(new TextFile(file));
}

std::unique_ptr<TextFile> TextFile::OpenReplacement(std::string_view path) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return nullptr;
  Replacement replacement;
  if (!OpenReplacementFile(*host, &replacement)) return nullptr;
  std::FILE* file = ::fdopen(replacement.fd, "wb");
  if (file == nullptr) {
    ::close(replacement.fd);
    FinishReplacement(replacement, false);
    return nullptr;
  }
  std::unique_ptr<TextFile> text(new TextFile(file));
  // Replacements take whole exports: fewer, larger writes (the C library would use 4 KiB).
  constexpr size_t kBufferSize = 1 << 20;
  text->buffer_ = std::make_unique<char[]>(kBufferSize);
  std::setvbuf(file, text->buffer_.get(), _IOFBF, kBufferSize);
  text->replacing_ = true;
  text->temporary_path_ = replacement.temporary;
  text->target_path_ = replacement.target;
  return text;
}

TextFile::~TextFile() {
  Close();
  if (replacing_) FinishReplacement({-1, temporary_path_, target_path_}, false);
}

bool TextFile::Commit() {
  if (!replacing_) return false;
  replacing_ = false;
  bool ok = Flush() && ::fsync(::fileno(file_)) == 0;
  ok = Close() && ok;
  return FinishReplacement({-1, temporary_path_, target_path_}, ok);
}

bool TextFile::Put(const char* data, size_t size) {
  // One object writes to its stream: the unlocked call spares a lock per piece.
  return ::fwrite_unlocked(data, 1, size, file_) == size;
}

bool CreateFolder(std::string_view path) {
  std::optional<std::string> host = ToHostPath(path);
  return host && ::mkdir(host->c_str(), 0755) == 0;
}

bool CopyFileNoOverwrite(std::string_view from, std::string_view to) {
  std::optional<std::string> source = ToHostPath(from);
  std::optional<std::string> target = ToHostPath(to);
  if (!source || !target) return false;
  // The source's own name must be a file: a link could reach a file from elsewhere, and a
  // FIFO would never end.
  int in = ::open(source->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info;
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    return false;
  }
  int out = ::open(target->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0 || ::fchmod(out, info.st_mode & 0777) != 0) {
    if (out >= 0) {
      ::close(out);
      ::unlink(target->c_str());
    }
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  while (ok) {
    ssize_t got = ::read(in, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    ok = WriteAll(out, std::string_view(buffer, static_cast<size_t>(got)));
  }
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlink(target->c_str());
  return ok;
}

}  // namespace platform
