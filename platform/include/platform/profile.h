#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// The Windows profile (INI) file functions. `file` is a Windows path (mapped through the
/// drives) or a host path. Files are bytes in code page 932 whose lines end in CR LF, LF or CR
/// alone; section and key names compare
/// without regard to case for single-byte letters only. A ';' starts no comment: ";K=v" is the
/// key ";K", and "=v" a key with an empty name.

/// GetPrivateProfileString: the value with surrounding blanks removed and one pair of matching
/// quotes stripped, cut to `size` - 1 bytes; when the file, section or key is missing,
/// `default_value` without its trailing spaces and one pair of matching quotes (also cut).
/// Returns the number of bytes stored in `*out`.
size_t GetPrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view default_value, std::string* out, size_t size,
                               std::string_view file);

/// GetPrivateProfileInt: an optional sign and the leading digits of the value, hexadecimal
/// after "0x" (also octal after "0o", binary after "0b"), decimal otherwise, kept in 32 bits
/// (a larger number wraps around); `default_value` when the key is missing or its value is
/// empty; 0 when the value has no leading digits.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int default_value,
                         std::string_view file);

/// WritePrivateProfileString: replaces the value where it stands, keeps every other line and
/// comment, adds the key (or the section and key) when missing; the file is replaced atomically.
/// Returns false when the file cannot be written, and refuses (false) a line break in any
/// argument, a ']' in the section, an empty key or one holding '=' or beginning '[' or ';', and
/// a section or key that ends in a lone lead byte of code page 932.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view file);

/// Why a profile file cannot be read (the functions above then act as for a missing file):
/// 0 when it can or does not exist; 5 when it is no regular file or unreadable; 223 when it is
/// larger than a settings file may be (a few MB).
uint32_t ProfileFileError(std::string_view file);

}  // namespace platform
