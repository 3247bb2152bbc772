#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// How every file function of this layer reads a Windows path "X:\\a\\b" (code page 932), as
// Windows itself does:
// - '\\' and '/' both separate names; "." is dropped and ".." drops the name before it, in
//   the text of the path before anything is looked up ("C:\\link\\.." is "C:\\" wherever the
//   link leads), and ".." at the drive's root stays there: no path leaves its drive;
// - the last name loses its trailing blanks and dots ("W3.csv   " and "W4.csv." are
//   "W3.csv" and "W4.csv"), a folder name its one trailing dot; a path ending in a separator
//   names a folder;
// - an existing file or folder is found whatever the ASCII letter case of its name: the name
//   as given when it exists, otherwise the first match in byte order of the host's names (of
//   "LOG" and "log", "Log" finds "LOG" every time); a new file keeps the case it is given;
// - a path holding a lead byte without a second byte it can take names nothing: that byte is
//   never taken for a separator.

/// A path (code page 932) as the system's own file functions take it, in UTF-8, for libraries
/// that open files themselves (SQLite); nullopt when its drive does not exist or it names
/// nothing.
std::optional<std::string> ToSystemPath(std::string_view path);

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

/// The host folder that stands for the Windows machine ($HCON_ROOT on Linux), or nullopt where
/// the system is Windows itself.
std::optional<std::string> MachineFolder();

}  // namespace platform
