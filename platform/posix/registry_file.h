#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry_file {

/// A value as the registry holds it: its type number and its bytes, text types (REG_SZ,
/// REG_EXPAND_SZ, REG_MULTI_SZ) as UTF-16LE with their terminating NULs.
struct RegistryValue {
  uint32_t type = 0;
  std::string bytes;
  bool operator==(const RegistryValue&) const = default;
};

/// The text of a registry.reg file in the Registry Editor export format, held line by line so
/// that a rewrite keeps the file's encoding and every line it did not change byte for byte,
/// whatever bytes the line holds. Lines it does not understand (comments, deletions, damaged
/// values) are kept and otherwise ignored; nothing read makes parsing fail. Key paths are below
/// HKEY_LOCAL_MACHINE, written without the hive
/// ("SOFTWARE\\Vendor"), UTF-8, compared without regard to ASCII case; sections of other hives
/// are kept but never found. Value names are UTF-8, "" for the default value.
class RegistryFile {
 public:
  /// A registry with no keys: the header line alone, in the editor's own format (UTF-16LE
  /// with a BOM, "Windows Registry Editor Version 5.00", CR LF).
  RegistryFile();

  /// Reads the bytes of a .reg file: UTF-8 with or without a BOM, or UTF-16LE with a BOM. An
  /// empty file has no encoding to keep and is taken as a new one.
  static RegistryFile Parse(std::string_view file_bytes);

  /// The file to write, in the encoding it was read in. A text without the header line gets
  /// one in front.
  std::string Serialize() const;

  /// True when a section names the key or a key below it ("" is the hive itself).
  bool HasKey(std::string_view key_path) const;

  /// The value, the last one in the file when it is given more than once; null when missing.
  const RegistryValue* FindValue(std::string_view key_path, std::string_view name) const;

  /// A value line of HKEY_LOCAL_MACHINE as ListValues gives it.
  struct ListedValue {
    std::string key_path;
    std::string name;
    RegistryValue value;
    bool operator==(const ListedValue&) const = default;
  };

  /// The key paths of the sections of HKEY_LOCAL_MACHINE, and its values, in file order
  /// (a value given more than once is listed each time): what whole-file checks compare.
  std::vector<std::string> ListKeys() const;
  std::vector<ListedValue> ListValues() const;

  /// Makes the key exist: a section is added at the end when HasKey is false.
  void AddKey(std::string_view key_path);

  /// Stores the value. An existing value line is replaced in place (its name keeps its
  /// spelling); a new one goes after the last line of the key's section, which is added at
  /// the end when missing.
  void SetValue(std::string_view key_path, std::string_view name, const RegistryValue& value);

 private:
  enum class Encoding { kUtf8, kUtf8WithBom, kUtf16LeWithBom };

  struct Entry {
    enum class Kind { kHeader, kSection, kValue, kOther };
    Kind kind = Kind::kOther;
    std::string text;  // the lines as UTF-8, line ends included
    // The lines' bytes as read, while `text` is unchanged: they are written back as they
    // were, even where they do not decode (a lone surrogate, a file cut in a character).
    std::optional<std::string> bytes_read;
    bool local_machine = false;  // section or value of HKEY_LOCAL_MACHINE
    std::string key_path;        // section: its path; value: its section's path
    std::string name;
    RegistryValue value;
  };

  std::optional<size_t> FindValueIndex(std::string_view key_path, std::string_view name) const;
  size_t AppendSection(std::string_view key_path);
  size_t EndOfSection(size_t section_index) const;
  void EnsureLineEnd(size_t index);
  std::string FormatValue(std::string_view name, const RegistryValue& value,
                          std::string_view line_end) const;
  std::string Encode(std::string_view text) const;

  std::vector<Entry> entries_;
  Encoding encoding_ = Encoding::kUtf16LeWithBom;
  // REGEDIT4 files hold hex(2) and hex(7) text in code page 932 instead of UTF-16LE.
  bool ansi_ = false;
  std::string line_end_ = "\r\n";
};

}  // namespace platform::registry_file
