#pragma once

#include <optional>
#include <string>

namespace hcon_test {

/// The value of an environment variable, or "" when it is not set.
std::string EnvironmentValue(const char* name);

/// Sets an environment variable while the object lives; the previous value (or its absence)
/// comes back afterwards.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::string name, const std::string& value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace hcon_test
