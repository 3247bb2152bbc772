#pragma once

#include <string>

namespace hcon_test {

/// Makes `link` a symbolic link to the file or folder `target` (host paths). False where the
/// system makes none: Wine, and the Windows build's C++ library, do not; tests of links then
/// skip themselves.
bool MakeSymbolicLink(const std::string& target, const std::string& link);

}  // namespace hcon_test
