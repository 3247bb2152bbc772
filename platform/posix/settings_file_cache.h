#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host_files.h"
#include "platform/win32_error.h"

namespace platform {

/// The parsed settings files of this process (registry, profile files), each read and parsed
/// once and again only when the file's version (device, inode, size, modification and change
/// times) is no longer the one read: a run asks the same file a dozen times. A file changed in
/// the clock tick of its read is not kept (its next change might not show).
template <typename Parsed>
class SettingsFileCache {
 public:
  using Parse = Parsed (*)(std::string_view bytes);
  explicit SettingsFileCache(Parse parse) : parse_(parse) {}

  /// The parsed file; the error of ReadSettingsFile when it cannot be read.
  uint32_t Read(const std::string& host_path, std::shared_ptr<const Parsed>* parsed) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = entries_.find(host_path);
    if (found != entries_.end()) {
      if (VersionOf(host_path) == found->second.version) {
        *parsed = found->second.parsed;
        return kErrorSuccess;
      }
      entries_.erase(found);
    }
    std::string bytes;
    std::optional<FileVersion> version;
    if (uint32_t error = ReadSettingsFile(host_path, &bytes, &version)) return error;
    auto value = std::make_shared<const Parsed>(parse_(bytes));
    if (version) entries_[host_path] = {*version, value};
    *parsed = std::move(value);
    return kErrorSuccess;
  }

  /// After this process has replaced the file with `parsed` under the lock that every writer
  /// takes: the file is what it wrote, whatever the clock.
  void Replaced(const std::string& host_path, Parsed parsed) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::optional<FileVersion> version = VersionOf(host_path);
    if (version) {
      entries_[host_path] = {*version, std::make_shared<const Parsed>(std::move(parsed))};
    } else {
      entries_.erase(host_path);
    }
  }

 private:
  struct Entry {
    FileVersion version;
    std::shared_ptr<const Parsed> parsed;
  };
  Parse parse_;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace platform
