#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ado {

/// One "key=value" pair of a connection string.
struct ConnectionAttribute {
  std::string key;    // blanks around removed
  std::string value;  // blanks around and enclosing quotes or braces removed
  size_t end = 0;     // offset just past the pair and its ';' in the original text
};

/// Splits "k=v;k2=v2" into pairs. A value may be enclosed in "...", '...' (a doubled quote
/// stands for one) or {...} (a doubled '}' stands for one), so it can hold ';'.
std::vector<ConnectionAttribute> ParseConnectionString(std::string_view text);

/// The value of the first pair named `key`, ignoring ASCII case.
std::optional<std::string> FindAttribute(const std::vector<ConnectionAttribute>& attributes,
                                         std::string_view key);

/// True when the string names the SQLite provider ("Provider=SQLite", any case).
bool UsesSqliteProvider(std::string_view connection_string);

/// The string handed to the ODBC driver manager: a leading "Provider=MSDASQL..." pair dropped,
/// and UID / PWD appended from `user` / `password` when given and not already in the string.
std::string OdbcConnectionString(std::string_view connection_string, std::string_view user,
                                 std::string_view password);

}  // namespace ado
