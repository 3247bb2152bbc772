#include "platform/profile.h"

#include "windows_api.h"

#include <cstring>
#include <string>
#include <vector>

#include "handle.h"
#include "platform/cp932_text.h"
#include "platform/win32_error.h"
#include "wide_text.h"

namespace platform {
namespace {

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// What the functions refuse before the file is touched: texts that would split or fake a line.
bool IsWritable(std::string_view section, std::string_view key, std::string_view value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  // A name ending in a lone lead byte would swallow the ']' or '=' written after it and could
  // not be read back.
  if (EndsInLoneLeadByte(TrimBlanks(section)) || EndsInLoneLeadByte(TrimBlanks(key))) return false;
  // Only a ']' of its own ends the name: the second byte of a double-byte character may be one.
  if (ContainsSingleByte(section, "]")) return false;
  // Blanks around a key do not count: a key of blanks is an empty one, as on Linux.
  key = TrimBlanks(key);
  return !key.empty() && key.find('=') == std::string_view::npos && key.front() != '[' &&
         key.front() != ';';
}

}  // namespace

size_t GetPrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view default_value, std::string* out, size_t size,
                               std::string_view file) {
  out->clear();
  if (size == 0) return 0;
  std::vector<char> buffer(size);
  const std::string section_text(section), key_text(key), default_text(default_value),
      file_text(file);
  const DWORD stored =
      GetPrivateProfileStringA(section_text.c_str(), key_text.c_str(), default_text.c_str(),
                               buffer.data(), static_cast<DWORD>(size), file_text.c_str());
  // A cut through a double-byte character leaves its lead byte out but may still count it:
  // the text ends at the first terminator within what the function reports.
  out->assign(buffer.data(), ::strnlen(buffer.data(), stored));
  return out->size();
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int default_value,
                         std::string_view file) {
  const std::string section_text(section), key_text(key), file_text(file);
  return static_cast<int>(GetPrivateProfileIntA(section_text.c_str(), key_text.c_str(),
                                                default_value, file_text.c_str()));
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view file) {
  if (!IsWritable(section, key, value)) return false;
  const std::string section_text(section), key_text(key), value_text(value), file_text(file);
  return WritePrivateProfileStringA(section_text.c_str(), key_text.c_str(), value_text.c_str(),
                                    file_text.c_str());
}

uint32_t ProfileFileError(std::string_view file) {
  constexpr uint64_t kSettingsFileLimit = 4 << 20;
  const std::wstring path = WideFromCp932(file);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_ACCESS_DENIED;
  UniqueHandle opened =
      FileHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (opened == nullptr) return ERROR_ACCESS_DENIED;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(opened.get(), &size)) return GetLastError();
  return static_cast<uint64_t>(size.QuadPart) > kSettingsFileLimit ? uint32_t{ERROR_FILE_TOO_LARGE}
                                                                   : uint32_t{kErrorSuccess};
}

}  // namespace platform
