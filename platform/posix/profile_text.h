#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::profile_text {

// The text of a profile file, as bytes in code page 932. Lines end in CR LF, LF or CR alone,
// as the Windows functions read them. A line is a section header "[name]" (text after ']' is
// ignored), a key line "key=value", or anything else, which is kept but means nothing. There
// is no comment syntax: "; note" means nothing only because it has no '=', and ";K=v" is the
// key ";K", as the Windows functions read it. A key name may be empty ("=v"). Section and key
// names have their surrounding blanks removed and compare without regard to case for
// single-byte letters only; the first matching section and the first matching key in it win.

/// The value of `key` in `section`: surrounding blanks removed and one pair of matching quotes
/// (both ' or both ") stripped; nullopt when the section or key is missing.
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section,
                                          std::string_view key);

/// The default value of a look-up as it is handed out: trailing spaces removed, then one pair
/// of matching quotes stripped as from a value ("  a  " gives "  a", "\"a b\"" gives "a b").
std::string_view DefaultValue(std::string_view given);

/// True when `section`, `key` and `value` can be written without changing the meaning of other
/// lines or being read back as another section or key: no line breaks anywhere, no ']' in the
/// section, a non-empty key that holds no '=' and does not begin with '['. A key beginning
/// with ';' would read back, but is refused too: people and other tools take such a line for
/// a comment.
bool IsWritable(std::string_view section, std::string_view key, std::string_view value);

/// `text` with `key` in `section` set to `value`. An existing key line keeps everything up to
/// its '=' and the blanks after it, and gets the new value; a missing key is added after the
/// last key line of the section (or its header); a missing section is added at the end. Every
/// other byte is kept. New lines end as the file's first line does (CR LF in a file without
/// line ends).
/// Requires IsWritable(section, key, value).
std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view value);

}  // namespace platform::profile_text
