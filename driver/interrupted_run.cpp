#include "driver/interrupted_run.h"

#include "driver/collection_steps.h"
#include "driver/common.h"
#include "driver/driver_texts.h"
#include "platform/file_operations.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace hconqdx {
namespace {

constexpr char kTraceUnit[] = "command.cpp";

int CollectionFailed(RunContext& run) {
  ReportFailure(run, "HCONQDX-006", Cp932(texts::kCollectionFailed));
  return 2;
}

}  // namespace

int WriteCollectionRecord(RunContext& run, const CollectionRecord& record,
                          const std::string& temporary_folder) {
  const std::string path = CollectionRecordPath(temporary_folder);
  std::unique_ptr<platform::TextFile> file = platform::TextFile::OpenReplacement(path);
  if (!file || !file->Write(FormatCollectionRecord(record)) || !file->Commit()) {
    DRIVER_TRACE(run, "Collection Record Write Error [FileName=%s]", path.c_str());
    return CollectionFailed(run);
  }
  run.environment.Checkpoint();
  return 0;
}

void RemoveCollectionRecord(const std::string& temporary_folder) {
  platform::RemoveFile(CollectionRecordPath(temporary_folder));
}

int FinishInterruptedRun(RunContext& run, const DriverSettings& settings) {
  const std::string temporary_folder = settings.csv_folder + "\\hcqdxTmp\\";
  const std::string path = CollectionRecordPath(temporary_folder);
  if (!platform::FileExists(path)) return 0;
  std::string text;
  CollectionRecord record;
  if (!platform::ReadFileContents(path, &text) || !ParseCollectionRecord(text, &record)) {
    // Records are replaced whole, so this one was not written by a run: it tells nothing.
    DRIVER_TRACE(run, "Collection Record Read Error [FileName=%s]", path.c_str());
    RemoveCollectionRecord(temporary_folder);
    return 0;
  }
  const std::string& committed =
      run.start_date_before_override.empty() ? settings.start_date : run.start_date_before_override;
  if (committed == record.operation_time) {
    DRIVER_TRACE(run, "Interrupted Run Committed [OperationTime=%s]",
                 record.operation_time.c_str());
    RemoveCollectionRecord(temporary_folder);
    return 0;
  }
  DRIVER_TRACE(run, "Interrupted Run Restore [OperationTime=%s]", record.operation_time.c_str());
  if (!record.rotation_done) RotateAllGenerations(run, record, settings.csv_folder);
  if (UndoAppends(run, record, settings.csv_folder) != 0) {
    DRIVER_TRACE(run, "Interrupted Run Restore Error");
    return CollectionFailed(run);
  }
  RemoveCollectionRecord(temporary_folder);
  run.environment.Checkpoint();
  return 0;
}

}  // namespace hconqdx
