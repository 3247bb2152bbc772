#pragma once

#include <string>

namespace hcon_test {

/// A file held open as a viewer that does not share deleting holds it (reading and writing
/// shared): while it is held, Windows lets no one delete or rename it.
class HeldFile {
 public:
  /// Opens the existing file `path`; throws when it cannot.
  explicit HeldFile(const std::string& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  /// Closes the file before the object goes.
  void Release();

 private:
  void* handle_;
};

}  // namespace hcon_test
