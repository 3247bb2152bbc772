#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// Windows path (code page 932) -> host path (UTF-8). "X:\\a\\b" (or "X:/a/b") becomes the
/// target of $HCON_ROOT/dosdevices/x: followed by "/a/b"; a drive without a link gives nullopt.
/// A path without a drive letter is relative to the current folder or a host path already
/// (backslashes become slashes).
std::optional<std::string> ToHostPath(std::string_view windows_path);

/// Host path (UTF-8) -> Windows path (code page 932) through the drive whose link target is the longest prefix of the
/// real path; nullopt when no drive holds it.
std::optional<std::string> ToWindowsPath(std::string_view host_path);

/// GetFileAttributes of a Windows path: kInvalidFileAttributes when it cannot be reached.
inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeNormal = 0x80;
uint32_t GetFileAttributes(std::string_view windows_path);

/// The common application-data folder (a Windows path): "Common AppData" of
/// HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders, else "C:\\ProgramData".
std::string CommonAppDataFolder();

/// The Windows path of the running program (/proc/self/exe mapped through the drives), or
/// nullopt when no drive holds it.
std::optional<std::string> OwnProgramPath();

}  // namespace platform
