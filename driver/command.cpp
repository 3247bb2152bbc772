#include "driver/command.h"

#include "driver/collection_steps.h"
#include "driver/common.h"
#include "driver/date_check.h"
#include "driver/driver_texts.h"
#include "driver/interrupted_run.h"
#include "driver/service_control.h"
#include "platform/file_operations.h"
#include "platform/private_folder.h"
#include "platform/profile.h"
#include "platform/win32_error.h"

namespace hconqdx {
namespace {

constexpr char kTraceUnit[] = "command.cpp";
constexpr std::string_view kTemporaryFolderName = "hcqdxTmp";

/// Makes the temporary folder (with its trailing backslash) inside the CSV folder, creating
/// the CSV folder too, and holds it: an empty folder of the driver's own that nobody else may
/// write, whatever stood at its name before. Its entry is synced into the CSV folder.
int PrepareTemporaryFolder(RunContext& run, const std::string& csv_folder,
                           std::string* temporary_folder,
                           std::unique_ptr<platform::PrivateFolder>* held) {
  const std::string folder = csv_folder + "\\" + std::string(kTemporaryFolderName);
  *temporary_folder = folder + "\\";
  const bool existed = platform::GetFileAttributes(folder) == platform::kFileAttributeDirectory;
  uint32_t error = platform::CreateFolderWithParents(csv_folder);
  if (error == platform::kErrorAlreadyExists) error = platform::kErrorSuccess;
  if (error == platform::kErrorSuccess) error = platform::PrivateFolder::Prepare(folder, held);
  if (error == platform::kErrorSuccess) error = platform::SyncFolder(csv_folder);
  if (error != platform::kErrorSuccess) {
    DRIVER_TRACE(run, "Create CSV Folder Error[Make Folder=%s]", temporary_folder->c_str());
    ReportFailure(run, "HCONQDX-004", *temporary_folder + Cp932(texts::kFolderNotCreated));
    return 2;
  }
  if (!existed) DRIVER_TRACE(run, "Make Create Folder = %s", temporary_folder->c_str());
  return 0;
}

/// Records the end of the collected window as the start of the next one, durably.
int WriteBackStartDate(RunContext& run) {
  if (!platform::WritePrivateProfileString(kQdxSection, "STARTDATE", run.operation_time,
                                           run.SettingsPath())) {
    DRIVER_TRACE(run, "Write ini File Error");
    ReportFailure(run, "HCONQDX-007", Cp932(texts::kSettingsNotWritten));
    return 2;
  }
  return 0;
}

/// A failed merge or commit: what the run appended is cut off again (files it created are
/// deleted), so the next run collects the window once more without doubling it. The record
/// stays when that is not done, for the next run to finish.
int UndoRun(RunContext& run, const CollectionRecord& record) {
  if (UndoAppends(run, record) == 0) RemoveCollectionRecord(run);
  return 2;
}

int CollectionFailed(RunContext& run) {
  ReportFailure(run, "HCONQDX-006", Cp932(texts::kCollectionFailed));
  return 2;
}

/// Whether a request to end the run has come (traced once it is seen).
bool Terminated(RunContext& run) {
  const int signal = run.environment.TerminationRequest();
  if (signal == 0) return false;
  DRIVER_TRACE(run, "Terminate Signal Received [Signal=%d]", signal);
  return true;
}

/// Ends a run that was asked to end before its commit: the services it stopped are started
/// again, and the record stays for the next run to undo what was done.
int EndTerminated(RunContext& run, bool services_stopped) {
  if (services_stopped) StartProductServices(run);
  return CollectionFailed(run);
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

  if (Terminated(run)) return CollectionFailed(run);

  const bool rotates = StartDateDayChanged(run) != 0;
  std::string temporary_folder;
  std::unique_ptr<platform::PrivateFolder> temporary;
  if (PrepareTemporaryFolder(run, settings.csv_folder, &temporary_folder, &temporary) != 0) {
    return 2;
  }
  // The record of what the run does to the CSV files is durable before any of them changes.
  CollectionRecord record;
  if (PlanCollection(run, settings, rotates, &record) != 0) return 2;
  if (WriteCollectionRecord(run, record) != 0) return 2;
  if (!record.rotations.empty()) {
    // A rotation that stops half way keeps the record: the next run goes on from the files.
    if (RotateAllGenerations(run, record) != 0) return 2;
    record.rotation_done = true;
    if (WriteCollectionRecord(run, record) != 0) return 2;
  }

  run.environment.SleepSeconds(settings.sleep_time);
  if (Terminated(run)) return EndTerminated(run, false);

  const bool control_services = ReadServiceSetting(run) == 1;
  if (control_services && StopProductServices(run) != 0) {
    RemoveCollectionRecord(run);
    return 2;
  }
  if (Terminated(run)) return EndTerminated(run, control_services);

  // Both ends of an export's window are whole minutes: this window ends with the minute
  // before OperationTime, where the next one begins.
  const std::string window_end = MinuteBefore(run.operation_time);
  const ExportRequest request{settings.user_name, settings.password, settings.start_date,
                              window_end, temporary_folder};
  const int exported = RunExports(run, settings.kind_mask, request);
  if (Terminated(run)) return EndTerminated(run, control_services);
  if (exported != 0) {
    // The product's monitoring must not stay off until the next run.
    if (control_services) StartProductServices(run);
    DRIVER_TRACE(run, "BackUp Command Error");
    RemoveCollectionRecord(run);
    return CollectionFailed(run);
  }

  if (control_services && StartProductServices(run) != 0) {
    RemoveCollectionRecord(run);
    return 2;
  }
  if (Terminated(run)) return EndTerminated(run, false);

  // The exports' files are taken only from the folder the driver holds.
  const std::string held_path = temporary_folder.substr(0, temporary_folder.size() - 1);
  if (!temporary->IsAt(held_path) ||
      MergeAll(run, settings.kind_mask, settings.csv_folder, temporary_folder) != 0) {
    DRIVER_TRACE(run, "Save Marge File Error");
    CollectionFailed(run);
    return UndoRun(run, record);
  }
  // The current files the merge created are on the disk before STARTDATE moves on.
  if (uint32_t error = platform::SyncFolder(settings.csv_folder)) {
    DRIVER_TRACE(run, "Write File Error [dwRet=%d][LogFileName=%s]", static_cast<int>(error),
                 settings.csv_folder.c_str());
    CollectionFailed(run);
    return UndoRun(run, record);
  }
  if (Terminated(run)) return EndTerminated(run, false);

  // From the commit on, a termination waits for the clean-up: the run has succeeded.
  if (WriteBackStartDate(run) != 0) return UndoRun(run, record);
  // STARTDATE is the commit: the record goes only once that is on the disk. Should the sync
  // fail, the record stays and the next run tells from STARTDATE whether the run committed.
  if (uint32_t error = platform::SyncFolder(run.own_folder)) {
    DRIVER_TRACE(run, "Write ini File Error [dwRet=%d]", static_cast<int>(error));
    ReportFailure(run, "HCONQDX-007", Cp932(texts::kSettingsNotWritten));
    return 2;
  }
  run.environment.Checkpoint();
  RemoveCollectionRecord(run);
  CleanUpTemporaryFolder(run, std::move(temporary), temporary_folder);
  return 0;
}

}  // namespace hconqdx
