#pragma once

#include <string_view>

namespace qdxbkup {

/// Compares two texts with ASCII letters in either case counting as equal; every other byte
/// (the bytes of double-byte characters included) must match exactly.
inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace qdxbkup
