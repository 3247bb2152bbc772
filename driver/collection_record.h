#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_operations.h"

namespace hconqdx {

/// What a collection run is about to do to the CSV files, written whole and synced into the
/// driver's own folder before its first rotation or append, so that a later run can finish or
/// undo an interrupted one. Only administrators write the own folder; the CSV folder may be
/// open to others, so nothing there is trusted to say what a run did.
struct CollectionRecord {
  /// A kind whose files the run rotates: the generations that existed before, and the current
  /// file that the rotation moves to generation 1 (nullopt when it deletes it: one generation).
  struct Rotation {
    std::string key;
    std::set<int> generations;
    std::optional<platform::FileIdentity> moved_current;
    bool operator==(const Rotation&) const = default;
  };
  /// A kind the run appends to: its current file's size and identity before the append
  /// (nullopt when the run creates the file).
  struct Append {
    std::string key;
    std::optional<uint64_t> size_before;
    std::optional<platform::FileIdentity> identity;
    bool operator==(const Append&) const = default;
  };

  std::string operation_time;
  /// The CSV folder the run works in (a later run may be configured with another).
  std::string csv_folder;
  int save_number = 0;
  /// Set (and the record written again) once every rotation is complete: from then on the
  /// appends may bring current files back, so the files no longer tell where a rotation stands.
  bool rotation_done = false;
  std::vector<Rotation> rotations;
  std::vector<Append> appends;

  bool operator==(const CollectionRecord&) const = default;
};

/// The record's file in the driver's own folder (which ends with a backslash).
std::string CollectionRecordPath(std::string_view own_folder);

/// The record as text: one "name=value" line per item, closed by an "END" line.
std::string FormatCollectionRecord(const CollectionRecord& record);

/// Reads the text back (CR LF or LF line ends). False when it is incomplete or malformed, or
/// names a kind the driver does not know (the keys become file names).
bool ParseCollectionRecord(std::string_view text, CollectionRecord* record);

}  // namespace hconqdx
