#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/collection_record.h"
#include "driver/collection_steps.h"

namespace hconqdx {

/// The record of the collection under way (CollectionRecord), kept in the driver's own folder
/// so that a run that is killed or fails half way can be finished or undone by the next one.
/// Its life in a run: Begin before any CSV file changes, MarkRotated once every rotation is
/// complete, then either the STARTDATE write commits the run and Forget removes the record, or
/// UndoAppends takes back what the run appended and Forget follows. A record that stays tells
/// the next run to do this. Every write is whole and synced, never through a link.
class CollectionJournal {
 public:
  explicit CollectionJournal(std::string own_folder);

  /// What an earlier run left in the own folder.
  enum class LeftOver {
    kNothing,
    kRecord,      // a record: `*record` holds it
    kNotARecord,  // text no run wrote (records are replaced whole): it tells nothing
    kUnreadable,  // it may hold a run to undo, but cannot be read now
  };
  LeftOver Read(CollectionRecord* record) const;

  /// Takes over the record of an interrupted run, to finish it.
  void Resume(CollectionRecord record) { record_ = std::move(record); }

  /// Writes the plan of this run. 0 or a Windows error code.
  uint32_t Begin(const CollectionRecord& plan);
  /// Marks every rotation of the record complete: from now on the appends may bring current
  /// files back, so the files no longer tell where a rotation stands.
  uint32_t MarkRotated();
  /// Takes back what the record's run appended (UndoAppends): the files that could not be.
  std::vector<FileFailure> UndoAppends() const;
  /// The run's files are consistent (committed, or undone): the record goes.
  void Forget();

  const CollectionRecord& record() const { return record_; }
  const std::string& path() const { return path_; }

 private:
  uint32_t Write();

  std::string path_;
  CollectionRecord record_;
};

}  // namespace hconqdx
