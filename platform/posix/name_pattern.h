#pragma once

#include <string_view>

namespace platform {

/// Whether a file name matches a search pattern as FindFirstFile takes it: "*" any run, "?" one
/// character, ASCII letters in either case.
bool MatchesNamePattern(std::string_view pattern, std::string_view name);

}  // namespace platform
