#include "platform/registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "file_lock.h"
#include "host_files.h"
#include "machine_root.h"
#include "platform/codepage.h"
#include "platform/win32_error.h"
#include "registry_file.h"
#include "registry_text.h"
#include "settings_file_cache.h"

namespace platform {
namespace {

using registry_file::RegistryFile;
using registry_file::RegistryValue;

std::string RegistryFolder() { return MachineRoot(); }
std::string RegistryPath(const std::string& folder) { return folder + "/registry.reg"; }

/// Writers lock a file beside the registry rather than the registry itself: the registry is
/// replaced by rename, and a lock on the replaced inode would not exclude the next writer.
std::string LockPath(const std::string& folder) { return folder + "/registry.reg.lock"; }

SettingsFileCache<RegistryFile>& Registries() {
  static SettingsFileCache<RegistryFile> cache(&RegistryFile::Parse);
  return cache;
}

/// The parsed registry file (read once while it stays the same): kErrorFileNotFound when it
/// does not exist (an empty registry), kErrorAccessDenied when it cannot be read.
uint32_t LoadRegistry(const std::string& path, std::shared_ptr<const RegistryFile>* file) {
  uint32_t error = Registries().Read(path, file);
  if (error == kErrorSuccess || error == kErrorFileNotFound) return error;
  return kErrorAccessDenied;
}

/// The registry file to change: a copy of the one read, a new one when there is none.
uint32_t LoadRegistryForChange(const std::string& path, RegistryFile* file) {
  std::shared_ptr<const RegistryFile> read;
  uint32_t error = LoadRegistry(path, &read);
  if (read) *file = *read;
  return error;
}

bool CanWrite(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

/// A rewrite needs the file writable, and the folder too, where the replacement is made.
bool CanRewrite(const std::string& folder) {
  return CanWrite(RegistryPath(folder)) && CanWrite(folder);
}

/// Writes the file; called with the writers' lock held.
uint32_t SaveRegistry(const std::string& path, RegistryFile file) {
  std::string error;
  if (!ReplaceFileAtomically(path, file.Serialize(), &error)) return kErrorAccessDenied;
  Registries().Replaced(path, std::move(file));
  return kErrorSuccess;
}

/// True when the text fits on one line of the file.
bool IsOneLine(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

/// A key path as the file spells it (UTF-8), without trailing backslashes; nullopt when a
/// component is empty ("\\A", "A\\\\B") or the path cannot be written on one line.
std::optional<std::string> NormalizeKeyPath(std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  if (path.starts_with('\\') || path.find("\\\\") != std::string_view::npos || !IsOneLine(path)) {
    return std::nullopt;
  }
  return Cp932ToUtf8(path);
}

bool IsTextType(uint32_t type) {
  return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

/// Data given by a caller (code page 932 for text) as the registry holds it. A single string
/// ends at its first NUL and always gets its terminator.
RegistryValue ToStoredValue(uint32_t type, std::string_view data) {
  if (type == kRegSz || type == kRegExpandSz) {
    data = data.substr(0, data.find('\0'));
    return {type, registry_text::Cp932ToUtf16Le(data) + std::string(2, '\0')};
  }
  if (type == kRegMultiSz) return {type, registry_text::Cp932ToUtf16Le(data)};
  return {type, std::string(data)};
}

/// A held value as callers see it: text in code page 932.
std::string ToCallerData(const RegistryValue& value) {
  return IsTextType(value.type) ? registry_text::Utf16LeToCp932(value.bytes) : value.bytes;
}

class FileRegistryKey : public RegistryKey {
 public:
  FileRegistryKey(std::string folder, std::string key_path, bool writable)
      : folder_(std::move(folder)), key_path_(std::move(key_path)), writable_(writable) {}

  uint32_t QueryValue(std::string_view name, uint32_t* type, void* data,
                      uint32_t* size) const override {
    if (data != nullptr && size == nullptr) return kErrorInvalidParameter;
    std::shared_ptr<const RegistryFile> file;
    if (uint32_t error = LoadRegistry(RegistryPath(folder_), &file)) return error;
    const RegistryValue* value = file->FindValue(key_path_, Cp932ToUtf8(name));
    if (value == nullptr) return kErrorFileNotFound;

    std::string out = ToCallerData(*value);
    if (type != nullptr) *type = value->type;
    if (size == nullptr) return kErrorSuccess;
    uint32_t room = *size;
    *size = static_cast<uint32_t>(out.size());
    if (data == nullptr) return kErrorSuccess;
    if (room < out.size()) return kErrorMoreData;
    std::memcpy(data, out.data(), out.size());
    return kErrorSuccess;
  }

  uint32_t SetValue(std::string_view name, uint32_t type, const void* data,
                    uint32_t size) override {
    if (!writable_) return kErrorAccessDenied;
    if ((data == nullptr && size != 0) || !IsOneLine(name)) return kErrorInvalidParameter;
    std::string_view bytes(static_cast<const char*>(data), data == nullptr ? 0 : size);

    FileLock lock;
    if (uint32_t error = lock.Acquire(LockPath(folder_), FileLock::Wait::kBlock)) return error;
    // Looked at again under the lock so that no other writer's value is lost.
    RegistryFile file;
    uint32_t load_error = LoadRegistryForChange(RegistryPath(folder_), &file);
    if (load_error != kErrorSuccess && load_error != kErrorFileNotFound) return load_error;
    file.SetValue(key_path_, Cp932ToUtf8(name), ToStoredValue(type, bytes));
    return SaveRegistry(RegistryPath(folder_), file);
  }

 private:
  std::string folder_;
  std::string key_path_;
  bool writable_;
};

}  // namespace

uint32_t RegistryKey::Open(std::string_view path, RegistryAccess access,
                           std::unique_ptr<RegistryKey>* key) {
  std::optional<std::string> key_path = NormalizeKeyPath(path);
  if (!key_path) return kErrorFileNotFound;
  std::string folder = RegistryFolder();
  std::shared_ptr<const RegistryFile> file;
  if (uint32_t error = LoadRegistry(RegistryPath(folder), &file)) return error;
  if (!file->HasKey(*key_path)) return kErrorFileNotFound;
  bool writable = access == RegistryAccess::kAllAccess;
  if (writable && !CanRewrite(folder)) return kErrorAccessDenied;
  *key = std::make_unique<FileRegistryKey>(std::move(folder), std::move(*key_path), writable);
  return kErrorSuccess;
}

uint32_t RegistryKey::Create(std::string_view path, std::unique_ptr<RegistryKey>* key) {
  std::optional<std::string> key_path = NormalizeKeyPath(path);
  if (!key_path) return kErrorInvalidParameter;
  std::string folder = RegistryFolder();

  FileLock lock;
  if (uint32_t error = lock.Acquire(LockPath(folder), FileLock::Wait::kBlock)) return error;
  RegistryFile file;
  uint32_t load_error = LoadRegistryForChange(RegistryPath(folder), &file);
  if (load_error == kErrorSuccess && !CanRewrite(folder)) return kErrorAccessDenied;
  if (load_error != kErrorSuccess && load_error != kErrorFileNotFound) return load_error;
  if (load_error == kErrorFileNotFound || !file.HasKey(*key_path)) {
    file.AddKey(*key_path);
    if (uint32_t error = SaveRegistry(RegistryPath(folder), file)) return error;
  }
  *key = std::make_unique<FileRegistryKey>(std::move(folder), std::move(*key_path), true);
  return kErrorSuccess;
}

}  // namespace platform
