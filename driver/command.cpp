#include "driver/command.h"

#include "driver/collection_steps.h"
#include "driver/common.h"
#include "driver/driver_texts.h"
#include "driver/interrupted_run.h"
#include "driver/service_control.h"
#include "platform/file_operations.h"
#include "platform/profile.h"

namespace hconqdx {
namespace {

constexpr char kTraceUnit[] = "command.cpp";
constexpr std::string_view kTemporaryFolderName = "hcqdxTmp";

/// Makes the temporary folder (with its trailing backslash) inside the CSV folder, creating
/// the CSV folder too; a plain file of that name is deleted first.
int PrepareTemporaryFolder(RunContext& run, const std::string& csv_folder,
                           std::string* temporary_folder) {
  const std::string folder = csv_folder + "\\" + std::string(kTemporaryFolderName);
  *temporary_folder = folder + "\\";
  const uint32_t attributes = platform::GetFileAttributes(folder);
  if (attributes == platform::kFileAttributeNormal) platform::RemoveFile(folder);
  if (attributes != platform::kFileAttributeDirectory) {
    if (platform::CreateFolderWithParents(*temporary_folder) != 0) {
      DRIVER_TRACE(run, "Create CSV Folder Error[Make Folder=%s]", temporary_folder->c_str());
      ReportFailure(run, "HCONQDX-004", *temporary_folder + Cp932(texts::kFolderNotCreated));
      return 2;
    }
    DRIVER_TRACE(run, "Make Create Folder = %s", temporary_folder->c_str());
  }
  return 0;
}

/// Records the end of the collected window as the start of the next one.
int WriteBackStartDate(RunContext& run) {
  if (!platform::WritePrivateProfileString(kQdxSection, "STARTDATE", run.operation_time,
                                           run.SettingsPath())) {
    DRIVER_TRACE(run, "Write ini File Error");
    ReportFailure(run, "HCONQDX-007", Cp932(texts::kSettingsNotWritten));
    return 2;
  }
  return 0;
}

}  // namespace

int RunOperation(RunContext& run) {
  DriverSettings settings;
  if (ReadSettings(run, &settings) != 0) return 2;
  if (FinishInterruptedRun(run, settings) != 0) return 2;
  if (settings.kind_mask == 0) {
    DRIVER_TRACE(run, "All logs are turning off");
    return 0;
  }

  // The temporary folder comes first: it holds the record of what the run does to the CSV
  // files, written before the rotation touches any of them.
  const bool rotated = StartDateDayChanged(run) != 0;
  std::string temporary_folder;
  if (PrepareTemporaryFolder(run, settings.csv_folder, &temporary_folder) != 0) return 2;
  CollectionRecord record = PlanCollection(run, settings, rotated);
  if (WriteCollectionRecord(run, record, temporary_folder) != 0) return 2;
  if (!record.rotations.empty()) {
    RotateAllGenerations(run, record, settings.csv_folder);
    record.rotation_done = true;
    if (WriteCollectionRecord(run, record, temporary_folder) != 0) return 2;
  }

  run.environment.SleepSeconds(settings.sleep_time);

  const bool control_services = ReadServiceSetting(run) == 1;
  if (control_services && StopProductServices(run) != 0) {
    RemoveCollectionRecord(temporary_folder);
    return 2;
  }

  const ExportRequest request{settings.user_name, settings.password, settings.start_date,
                              run.operation_time, temporary_folder};
  if (RunExports(run, settings.kind_mask, request) != 0) {
    // The product's monitoring must not stay off until the next run.
    if (control_services) StartProductServices(run);
    DRIVER_TRACE(run, "BackUp Command Error");
    ReportFailure(run, "HCONQDX-006", Cp932(texts::kCollectionFailed));
    RemoveCollectionRecord(temporary_folder);
    return 2;
  }

  if (control_services && StartProductServices(run) != 0) {
    RemoveCollectionRecord(temporary_folder);
    return 2;
  }

  if (MergeAll(run, settings.kind_mask, settings.csv_folder, temporary_folder) != 0) {
    DRIVER_TRACE(run, "Save Marge File Error");
    ReportFailure(run, "HCONQDX-006", Cp932(texts::kCollectionFailed));
    // What was appended is cut off again (files the run created are deleted), so the next
    // run collects the window once more without doubling it.
    if (UndoAppends(run, record, settings.csv_folder) == 0)
      RemoveCollectionRecord(temporary_folder);
    return 2;
  }

  if (WriteBackStartDate(run) != 0) {
    if (UndoAppends(run, record, settings.csv_folder) == 0)
      RemoveCollectionRecord(temporary_folder);
    return 2;
  }
  run.environment.Checkpoint();
  CleanUpTemporaryFolder(run, temporary_folder);
  return 0;
}

}  // namespace hconqdx
