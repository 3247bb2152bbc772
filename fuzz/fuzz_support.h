#pragma once

#include <string>
#include <string_view>

namespace hcon_fuzz {

/// Stops the program with `what` on standard error when a property does not hold; libFuzzer
/// keeps the input that did it.
void Require(bool holds, std::string_view what);

/// Keeps `text` to be printed with the next property failure (replacing what was kept).
void Note(std::string text);

/// A machine folder made once for the whole run: a fresh temporary $HCON_ROOT with drive_c/,
/// dosdevices/c: pointing at it, run/ and an empty registry.reg. HCON_ROOT points at it.
class MachineFolder {
 public:
  MachineFolder();
  ~MachineFolder();
  MachineFolder(const MachineFolder&) = delete;
  MachineFolder& operator=(const MachineFolder&) = delete;

  const std::string& root() const { return root_; }
  /// Host path of drive C: ($HCON_ROOT/drive_c).
  std::string DriveC() const { return root_ + "/drive_c"; }

 private:
  std::string root_;
};

/// Writes `contents` to `host_path` as bytes.
void WriteFile(const std::string& host_path, std::string_view contents);

}  // namespace hcon_fuzz
