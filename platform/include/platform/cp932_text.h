#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Text helpers for code page 932 that both programs share. A lead byte and the byte after it
// form one character: its second byte (which may be a letter, a backslash or a slash) is never
// taken for a character of its own.

/// Compares two texts with ASCII letters in either case counting as equal where they stand as
/// single-byte characters; the bytes of double-byte characters must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

/// Position of the last single-byte character of `text` that is one of `wanted`; npos when
/// there is none.
std::size_t FindLastSingleByte(std::string_view text, std::string_view wanted);

/// Whether any single-byte character of `text` is one of `wanted`.
bool ContainsSingleByte(std::string_view text, std::string_view wanted);

/// Whether `text` holds a double-byte character (a lead byte followed by its second byte).
bool ContainsDoubleByte(std::string_view text);

/// Whether every lead byte of `text` has a second byte that can follow it (0x40-0x7E or
/// 0x80-0xFC): a lead byte before any other byte, or at the end, makes no character, and
/// the byte after it could be read as a separator by one reader and not by another.
bool IsValidCp932Text(std::string_view text);

/// `text` without a last lead byte that has no second byte: a text cut to a number of bytes
/// ends at a character boundary again.
std::string_view DropLoneLeadByte(std::string_view text);

/// Whether `text` ends in a lead byte without its second byte.
bool EndsInLoneLeadByte(std::string_view text);

/// `text` without leading and trailing blanks, tabs and line ends.
std::string_view TrimBlanks(std::string_view text);

/// `text` without the backslashes that end it ("D:\\" becomes "D:").
std::string_view TrimTrailingBackslashes(std::string_view text);

/// Whether `path` begins with a drive letter, a colon and a backslash ("C:\\").
bool StartsWithDriveRoot(std::string_view path);

}  // namespace platform
