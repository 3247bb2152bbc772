#include "platform/paths.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <vector>

#include "host_paths.h"
#include "machine_root.h"
#include "platform/codepage.h"
#include "platform/cp932_text.h"
#include "platform/registry.h"
#include "platform/win32_error.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string DosDevices() { return MachineRoot() + "/dosdevices"; }

std::size_t FindFirstSeparator(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] != '\\' && text[i] != '/') {
    i += IsCp932LeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  }
  return i < text.size() ? i : std::string_view::npos;
}

bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

/// The host form of a path's text: code page 932 becomes UTF-8 (so a 932 character whose
/// second byte is 0x5C stays whole) and backslashes become slashes.
std::string HostText(std::string_view path) {
  std::string out = Cp932ToUtf8(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::optional<std::string> ReadLink(const std::string& link) {
  char target[PATH_MAX];
  ssize_t length = ::readlink(link.c_str(), target, sizeof(target) - 1);
  if (length < 0) return std::nullopt;
  std::string result(target, static_cast<size_t>(length));
  if (!result.empty() && result[0] != '/') result = DosDevices() + "/" + result;
  return result;
}

/// The real path of `path`, or its lexical absolute form when it does not exist.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  std::error_code ignored;
  return fs::absolute(path, ignored).lexically_normal().string();
}

bool IsPathPrefix(const std::string& prefix, const std::string& path) {
  if (prefix == "/") return true;
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  return path.size() == prefix.size() || path[prefix.size()] == '/';
}

/// The names of a drive path after its drive, resolved the way Windows resolves them before it
/// looks anything up: separators are '\\' and '/' (runs count as one), "." is dropped and ".."
/// drops the name before it (at the root it stays at the root), then the last name loses all
/// its trailing blanks and dots and a folder name its one trailing dot (a name of dots alone
/// is kept, a folder name's trailing blank too). `folder` is set when the path ends in a
/// separator.
struct ResolvedNames {
  std::vector<std::string> names;
  bool folder = false;
};

ResolvedNames ResolveNames(std::string_view rest) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= rest.size()) {
    const std::size_t separator = FindFirstSeparator(rest.substr(start));
    const std::size_t end = separator == std::string_view::npos ? rest.size() : start + separator;
    if (end > start) parts.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  ResolvedNames resolved;
  resolved.folder = FindLastSingleByte(rest, "\\/") == rest.size() - 1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view name = parts[i];
    if (name == ".") continue;
    if (name == "..") {
      if (!resolved.names.empty()) resolved.names.pop_back();
      continue;
    }
    // No second byte of code page 932 is a blank or a dot: trimming bytes is safe here.
    if (i + 1 == parts.size() && !resolved.folder) {
      while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.remove_suffix(1);
      if (name.empty()) continue;
    } else if (name.back() == '.' && name.find_first_not_of('.') != std::string_view::npos) {
      name.remove_suffix(1);
    }
    resolved.names.emplace_back(name);
  }
  return resolved;
}

/// The name in host `folder` that a Windows name (code page 932) stands for: the name as
/// given when it exists, else the first one in byte order of the UTF-8 names that equals it
/// without regard to ASCII case; nullopt when there is none. Host names without a code
/// page 932 form could not have been typed and are never matched.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name,
                                     const std::string& host_name) {
  struct stat info;
  if (::lstat((folder + "/" + host_name).c_str(), &info) == 0) return host_name;
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.empty() ? "/" : folder.c_str()),
                                              ::closedir);
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string candidate = entry->d_name;
    if (candidate == "." || candidate == ".." || (found && candidate >= *found)) continue;
    const std::string candidate_cp932 = Utf8ToCp932(candidate);
    if (EqualsIgnoringAsciiCase(candidate_cp932, name) &&
        Cp932ToUtf8(candidate_cp932) == candidate) {
      found = candidate;
    }
  }
  return found;
}

/// The host path of `names` below the drive's folder `drive`: every name that exists is found
/// whatever its letter case; from the first one that does not, names are kept as given.
std::string FindOnHost(const std::string& drive, const ResolvedNames& resolved) {
  std::string host = drive == "/" ? std::string() : drive;
  bool looking = true;
  for (const std::string& name : resolved.names) {
    std::string host_name = Cp932ToUtf8(name);
    if (looking) {
      std::optional<std::string> found = FindEntry(host, name, host_name);
      looking = found.has_value();
      if (found) host_name = std::move(*found);
    }
    host += "/" + host_name;
  }
  if (host.empty() || resolved.folder) host += '/';
  return host;
}

}  // namespace

std::optional<std::string> ToHostPath(std::string_view windows_path) {
  // A lead byte without its second byte would hide or make a separator: such a path names
  // nothing.
  if (!IsValidCp932Text(windows_path)) return std::nullopt;
  if (!HasDriveLetter(windows_path)) return HostText(windows_path);
  char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(windows_path[0])));
  std::optional<std::string> target = ReadLink(DosDevices() + "/" + letter + ":");
  if (!target) return std::nullopt;
  while (target->size() > 1 && target->back() == '/') target->pop_back();
  std::string_view rest = windows_path.substr(2);
  if (rest.empty()) return *target;
  return FindOnHost(*target, ResolveNames(rest));
}

std::optional<std::string> ToWindowsPath(std::string_view host_path) {
  std::string real = RealPath(std::string(host_path));
  std::optional<std::string> best_drive;
  std::string best_target;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(DosDevices(), error)) {
    std::string name = entry.path().filename().string();
    if (name.size() != 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0]))) {
      continue;
    }
    std::optional<std::string> target = ReadLink(entry.path().string());
    if (!target) continue;
    std::string real_target = RealPath(*target);
    if (!IsPathPrefix(real_target, real)) continue;
    if (!best_drive || real_target.size() > best_target.size()) {
      best_drive = name;
      best_target = real_target;
    }
  }
  if (!best_drive) return std::nullopt;
  std::string rest = best_target == "/" ? real : real.substr(best_target.size());
  std::string windows(
      1, static_cast<char>(std::toupper(static_cast<unsigned char>((*best_drive)[0]))));
  windows += ':';
  for (char c : Utf8ToCp932(rest)) windows += c == '/' ? '\\' : c;
  if (windows.size() == 2) windows += '\\';
  return windows;
}

std::optional<std::string> ToSystemPath(std::string_view path) { return ToHostPath(path); }

uint32_t GetFileAttributes(std::string_view windows_path) {
  std::optional<std::string> host = ToHostPath(windows_path);
  if (!host || host->empty()) return kInvalidFileAttributes;
  struct stat info;
  if (::stat(host->c_str(), &info) != 0) return kInvalidFileAttributes;
  return S_ISDIR(info.st_mode) ? kFileAttributeDirectory : kFileAttributeNormal;
}

std::string CommonAppDataFolder() {
  std::unique_ptr<RegistryKey> key;
  if (RegistryKey::Open("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                        RegistryAccess::kQueryValue, &key) == kErrorSuccess) {
    uint32_t size = 0;
    uint32_t type = 0;
    if (key->QueryValue("Common AppData", &type, nullptr, &size) == kErrorSuccess && size > 1 &&
        (type == kRegSz || type == kRegExpandSz)) {
      std::string value(size, '\0');
      if (key->QueryValue("Common AppData", &type, value.data(), &size) == kErrorSuccess) {
        value.resize(value.find('\0') == std::string::npos ? size : value.find('\0'));
        if (!value.empty()) return value;
      }
    }
  }
  return "C:\\ProgramData";
}

std::optional<std::string> OwnProgramPath() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return ToWindowsPath(self.string());
}

std::optional<std::string> MachineFolder() { return MachineRoot(); }

}  // namespace platform
