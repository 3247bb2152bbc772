#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace hcon_test {

/// A private machine folder for one test: a fresh temporary $HCON_ROOT with drive_c/,
/// dosdevices/c: pointing at it, run/ and an empty registry.reg. HCON_ROOT points at it while
/// the object lives; the folder is removed afterwards.
/// On Windows drive C: is the system's own: drive_c/ is a folder of the temporary folder, and
/// the registry is the system's, whose keys the test writes are removed again afterwards.
class MachineFolder {
 public:
  MachineFolder();
  ~MachineFolder();
  MachineFolder(const MachineFolder&) = delete;
  MachineFolder& operator=(const MachineFolder&) = delete;

  const std::string& root() const { return folder_.path(); }
  /// Host path of drive C: ($HCON_ROOT/drive_c), and of a path below it ("a/b").
  std::string DriveC(std::string_view relative = "") const;

  /// The path the programs are given for `relative` ("a/b") below drive_c: "C:\\a\\b" on
  /// Linux, the folder's own Windows path on Windows.
  std::string WindowsPath(std::string_view relative = "") const;

  /// Links drive `letter` to `host_target` (dosdevices/x:); Linux only.
  void AddDrive(char letter, const std::string& host_target) const;

  /// Writes registry.reg as the Registry Editor header followed by `body` (sections and values
  /// in the export format, for example
  /// "[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"A\"=dword:00000001\n"). The file is UTF-8 with the line
  /// ends given, so that tests can look for text in it; the programs keep that encoding when they
  /// rewrite it.
  void WriteRegistry(std::string_view body) const;
  /// Writes registry.reg as the Registry Editor exports it: UTF-16LE with a byte-order mark,
  /// CR LF line ends, the header and a blank line, then `body` (UTF-8, lines ending in "\n").
  /// Returns the bytes written.
  std::string WriteRegistryAsEditor(std::string_view body) const;
  std::string RegistryPath() const { return root() + "/registry.reg"; }

 private:
  TemporaryFolder folder_;
  ScopedEnvironmentVariable root_variable_;
  mutable std::vector<std::string> written_keys_;  // Windows: registry keys to remove afterwards
};

/// Writes `contents` to `host_path` as bytes, creating parent folders.
void WriteFile(const std::string& host_path, std::string_view contents);
/// Reads a whole file as bytes ("" when missing).
std::string ReadFile(const std::string& host_path);
/// A fresh empty temporary folder (removed by the caller or left to the system's clean-up).
std::string MakeTempFolder(std::string_view prefix);

}  // namespace hcon_test
