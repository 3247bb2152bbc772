#include "platform/files.h"

#include "windows_api.h"

#include <io.h>

#include <charconv>
#include <random>
#include <vector>

#include "handle.h"
#include "wide_text.h"

namespace platform {
namespace {

constexpr std::wstring_view kTemporaryInfix = L".tmp-";

/// The folder of `target` (with its final separator, or empty) and the start of the names of
/// its temporaries: ".<name>.tmp-".
std::pair<std::wstring, std::wstring> TemporariesOf(const std::wstring& target) {
  const size_t name_start = target.find_last_of(L"\\/") + 1;  // 0 when there is none
  return {target.substr(0, name_start),
          L"." + target.substr(name_start) + std::wstring(kTemporaryInfix)};
}

/// The process that made a temporary named `prefix` + "<pid>-<number>" is gone.
bool OwnerIsGone(std::wstring_view name, std::wstring_view prefix) {
  const std::string digits = Cp932FromWide(name.substr(prefix.size()));
  DWORD pid = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || pid == 0 || end == digits.data() + digits.size() || *end != '-') {
    return false;  // not one of ours
  }
  if (pid == GetCurrentProcessId()) return false;
  UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  return process == nullptr && GetLastError() == ERROR_INVALID_PARAMETER;
}

void RemoveStaleTemporaries(const std::wstring& folder, const std::wstring& prefix) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + prefix + L"*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (OwnerIsGone(entry.cFileName, prefix)) DeleteFileW((folder + entry.cFileName).c_str());
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

/// A new temporary file beside `target` (never an existing one), after removing the stale
/// ones; null when it cannot be made.
std::FILE* CreateTemporary(const std::wstring& target, std::wstring* path) {
  const auto [folder, prefix] = TemporariesOf(target);
  RemoveStaleTemporaries(folder, prefix);
  const std::wstring stem = folder + prefix + std::to_wstring(GetCurrentProcessId()) + L"-";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = stem + std::to_wstring(random());
    UniqueHandle file =
        FileHandle(CreateFileW(path->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file == nullptr) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), 0);
    if (fd < 0) return nullptr;
    file.release();  // now owned by the descriptor
    std::FILE* stream = _wfdopen(fd, L"wb");
    if (stream == nullptr) _close(fd);
    return stream;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TextFile> TextFile::Open(std::string_view path, const char* mode) {
  // Line ends are translated here, not by the C library; "N" keeps the file from children.
  const std::wstring wide_mode = WideFromCp932(std::string(mode) + "bN");
  std::FILE* file = _wfopen(WideFromCp932(path).c_str(), wide_mode.c_str());
  if (file == nullptr) return nullptr;
  return std::unique_ptr<TextFile>(new TextFile(file));
}

std::unique_ptr<TextFile> TextFile::OpenReplacement(std::string_view path) {
  const std::wstring target = WideFromCp932(path);
  // A read-only file is refused as a plain open for writing would refuse it: the rename at the
  // end would replace it regardless.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::wstring temporary;
  std::FILE* file = CreateTemporary(target, &temporary);
  if (file == nullptr) return nullptr;
  std::unique_ptr<TextFile> text(new TextFile(file));
  // Replacements take whole exports: fewer, larger writes.
  constexpr size_t kBufferSize = 1 << 20;
  text->buffer_ = std::make_unique<char[]>(kBufferSize);
  std::setvbuf(file, text->buffer_.get(), _IOFBF, kBufferSize);
  text->temporary_path_ = Cp932FromWide(temporary);
  text->target_path_ = std::string(path);
  return text;
}

TextFile::~TextFile() {
  Close();
  if (!temporary_path_.empty()) DeleteFileW(WideFromCp932(temporary_path_).c_str());
}

bool TextFile::Commit() {
  if (temporary_path_.empty()) return false;
  const std::wstring temporary = WideFromCp932(temporary_path_);
  bool ok = Flush() && _commit(_fileno(file_)) == 0;
  ok = Close() && ok;
  ok = ok && MoveFileExW(temporary.c_str(), WideFromCp932(target_path_).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temporary.c_str());
  temporary_path_.clear();
  return ok;
}

bool TextFile::Put(const char* data, size_t size) {
  return std::fwrite(data, 1, size, file_) == size;
}

bool ReadFileContents(std::string_view path, std::string* contents) {
  UniqueHandle file = FileHandle(CreateFileW(WideFromCp932(path).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file == nullptr) return false;
  contents->clear();
  char buffer[1 << 16];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
    if (got == 0) return true;
    contents->append(buffer, got);
  }
  return false;
}

bool CreateFolder(std::string_view path) {
  return CreateDirectoryW(WideFromCp932(path).c_str(), nullptr);
}

bool CopyFileNoOverwrite(std::string_view from, std::string_view to) {
  return CopyFileW(WideFromCp932(from).c_str(), WideFromCp932(to).c_str(), TRUE);
}

}  // namespace platform
