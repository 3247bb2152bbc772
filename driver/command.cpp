#include "driver/command.h"

#include <cctype>
#include <initializer_list>

#include "driver/checkpoint.h"
#include "driver/collection_journal.h"
#include "driver/collection_steps.h"
#include "driver/common.h"
#include "driver/date_check.h"
#include "driver/driver_texts.h"
#include "driver/service_control.h"
#include "driver/settings_rules.h"
#include "platform/cp932_text.h"
#include "platform/file_operations.h"
#include "platform/private_folder.h"
#include "platform/profile.h"
#include "platform/services.h"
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
    ReportFailure(run, codes::kCsvFolderRefused,
                  *temporary_folder + Cp932(texts::kFolderNotCreated));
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
    ReportFailure(run, codes::kStartDateNotWritten, Cp932(texts::kSettingsNotWritten));
    return 2;
  }
  return 0;
}

int CollectionFailed(RunContext& run) {
  ReportFailure(run, codes::kCollectionFailed, Cp932(texts::kCollectionFailed));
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

/// Traces a file step that failed, with the text of its step.
void TraceFileFailure(RunContext& run, const FileFailure& failure) {
  const int error = static_cast<int>(failure.error);
  const char* path = failure.path.c_str();
  switch (failure.step) {
    case FileFailure::Step::kNone:
      break;
    case FileFailure::Step::kRotation:
      DRIVER_TRACE(run, "Generation Rotation Error [dwRet=%d][FileName=%s]", error, path);
      break;
    case FileFailure::Step::kExamine:
    case FileFailure::Step::kOpenCurrent:
      DRIVER_TRACE(run, "Marge CSV File Open Error [dwRet=%d]", error);
      break;
    case FileFailure::Step::kOpenExport:
      DRIVER_TRACE(run, "Log CSV File Open Error [dwRet=%d]", error);
      break;
    case FileFailure::Step::kWrite:
      DRIVER_TRACE(run, "Write File Error [dwRet=%d][LogFileName=%s]", error, path);
      break;
    case FileFailure::Step::kRestore:
      DRIVER_TRACE(run, "Marge CSV File Restore Error [dwRet=%d][LogFileName=%s]", error, path);
      break;
  }
}

/// A write of the record failed: nothing of the CSV files has changed since the last one.
int JournalFailed(RunContext& run, const CollectionJournal& journal, uint32_t error) {
  DRIVER_TRACE(run, "Collection Record Write Error [dwRet=%d][FileName=%s]",
               static_cast<int>(error), journal.path().c_str());
  return CollectionFailed(run);
}

/// Takes back what the journal's run appended; the record goes once that is done, and stays
/// for the next run when it is not. True when it was done.
bool Undo(RunContext& run, CollectionJournal& journal) {
  const std::vector<FileFailure> failures = journal.UndoAppends();
  for (const FileFailure& failure : failures) TraceFileFailure(run, failure);
  if (!failures.empty()) return false;
  journal.Forget();
  return true;
}

/// A value cut to its field, byte by byte as the profile function cuts: a double-byte
/// character split by the cut loses its lone lead byte, which would otherwise take the blank
/// or quote after it on the export command's command line.
std::string ReadQdxValue(RunContext& run, std::string_view key, std::string_view fallback,
                         size_t field) {
  std::string value;
  platform::GetPrivateProfileString(kQdxSection, key, fallback, &value, field, run.SettingsPath());
  return std::string(platform::DropLoneLeadByte(value));
}

/// A key that must have a value has none: event code HCONQDX-003 and its console message.
int KeyMissing(RunContext& run, std::string_view key) {
  ReportFailure(
      run, codes::kKeyMissing,
      Cp932(texts::kKeyMissingBefore) + std::string(key) + Cp932(texts::kKeyMissingAfter));
  return 2;
}

constexpr std::string_view kPromptLog = "PromptLog";

bool BothServicesRun(RunContext& run) {
  for (std::string_view name : {kLevelControlService, kDoRovezaService}) {
    uint32_t state = 0;
    if (run.environment.QueryServiceState(name, &state) != 0 ||
        state != platform::kServiceRunning) {
      return false;
    }
  }
  return true;
}

/// The start sequence; with `running_is_started`, a service that runs already counts as
/// started.
int StartServices(RunContext& run, bool running_is_started) {
  if (ControlProductService(run, ServiceMode::kStart, kLevelControlService, running_is_started) !=
      0) {
    DRIVER_TRACE(run, "Kelvora Wardline KVLevelControl Service Start Error");
    ControlProductService(run, ServiceMode::kStart, kDoRovezaService, running_is_started);
    return 2;
  }
  if (ControlProductService(run, ServiceMode::kStart, kDoRovezaService, running_is_started) != 0) {
    DRIVER_TRACE(run, "Kelvora Wardline DORoveza Service Start Error");
    return 2;
  }
  return 0;
}

}  // namespace

int ReadSettings(RunContext& run, DriverSettings* settings) {
  std::string csv_folder = ReadQdxValue(run, "CSVFOLDER", "", kCsvFolderField);
  if (csv_folder.empty()) {
    DRIVER_TRACE(run, "Get CSVFOLDERPATH Error");
    return KeyMissing(run, "CSVFOLDER");
  }
  if (!CheckCsvFolderPath(csv_folder)) {
    DRIVER_TRACE(run, "CSV Folder Path Name Error");
    ReportFailure(run, codes::kCsvFolderRefused, csv_folder + Cp932(texts::kFolderNotCreated));
    return 2;
  }
  settings->csv_folder = std::string(platform::TrimTrailingBackslashes(csv_folder));
  if (settings->csv_folder.size() > kMaxCsvFolderBytes) {
    DRIVER_TRACE(run, "MAX CSV Folder Error [Length=%d]",
                 static_cast<int>(settings->csv_folder.size()));
    ReportFailure(run, codes::kCsvFolderTooLong, Cp932(texts::kCsvFolderTooLong));
    return 2;
  }

  std::string save_number = ReadQdxValue(run, "SAVENUMBER", "7", kSaveNumberField);
  if (save_number == "0") {
    DRIVER_TRACE(run, "Get SaveNumber Error [szSaveNumber=%s]", save_number.c_str());
    ReportFailure(run, codes::kSaveNumberZero, Cp932(texts::kSaveNumberZero));
    return 2;
  }
  if (!IsAllDigits(save_number)) {
    save_number = "7";
    DRIVER_TRACE(run, "SAVENUMBER invalid value. Default Setting SAVENUMBER 7");
  }
  settings->save_number = DecimalValue(save_number);

  settings->start_date =
      std::string(platform::DropLoneLeadByte(CutToField(run.start_date, kStartDateField)));
  if (settings->start_date.empty()) {
    DRIVER_TRACE(run, "Get STARTDATE Error");
    return KeyMissing(run, "STARTDATE");
  }
  if (CheckDate(run, settings->start_date) != 0) {
    DRIVER_TRACE(run, "Date Error");
    ReportFailure(run, codes::kStartDateRefused, Cp932(texts::kStartDateInvalid));
    return 2;
  }

  settings->user_name = ReadQdxValue(run, "USERNAME", "", kUserNameField);
  if (settings->user_name.empty()) {
    DRIVER_TRACE(run, "Get USERNAME Error");
    return KeyMissing(run, "USERNAME");
  }
  settings->password = ReadQdxValue(run, "PASSWORD", "", kPasswordField);
  if (settings->password.empty()) {
    DRIVER_TRACE(run, "Get PASSWORD Error");
    return KeyMissing(run, "PASSWORD");
  }

  settings->sleep_time =
      platform::GetPrivateProfileInt(kQdxSection, "SLEEPTIME", 0, run.SettingsPath());
  settings->kind_mask = ReadLogSwitches(run.SettingsPath());
  return 0;
}

int ReadServiceSetting(RunContext& run) {
  std::string setting = ReadQdxValue(run, "QDXSERVICESETTING", "0", kServiceSettingField);
  if (setting.empty() || !std::isdigit(static_cast<unsigned char>(setting[0]))) {
    setting = "0";
    DRIVER_TRACE(run, "QDXSERVICESETTING Invalid Value. Default Setting QDXSERVICESETTING 0");
  }
  return setting[0] - '0';
}

/// Runs the export command once for each enabled kind into the temporary folder; stops at
/// the first failure.
int RunExports(RunContext& run, uint32_t kind_mask, const ExportRequest& request) {
  for (const DriverKind& kind : EnabledKinds(kind_mask)) {
    if (DoBkcmd(run, kind.kind, kind.key, request) != 0) return 2;
  }
  return 0;
}

int DoBkcmd(RunContext& run, int kind, std::string_view key, const ExportRequest& request) {
  const char* kName = "DoBkcmd";
  uint32_t exit_code = 0;
  if (uint32_t error = run.environment.RunProcess(ExportCommandLine(request, kind, key),
                                                  run.own_folder, &exit_code)) {
    DRIVER_TRACE(run, "Create Process Error[bRet=%d][dwRet=%d][FuncName=%s]", 0,
                 static_cast<int>(error), kName);
    return 2;
  }
  Checkpoint();
  // A termination wins over the exit code: the child was ended with the run.
  if (run.environment.TerminationRequest() != 0) return 2;
  if (exit_code != 0) {
    DRIVER_TRACE(run, "Back Up Command Error[iRet=%d][FuncName=%s]", static_cast<int>(exit_code),
                 kName);
    return 2;
  }
  return 0;
}

int AllFileDelete(RunContext& run, platform::PrivateFolder& folder, std::string_view sub,
                  std::string_view pattern) {
  std::vector<std::string> names;
  const uint32_t error = folder.List(sub, pattern, &names);
  if (error == platform::kErrorSuccess) {
    for (const std::string& name : names) folder.RemoveFile(sub, name);
  } else if (error != platform::kErrorFileNotFound) {
    DRIVER_TRACE(run, "File Find Error");  // the folder cannot be listed; empty is no error
  }
  DRIVER_TRACE(run, "Function %s End", "AllFileDelete");
  return 0;
}

/// Empties and removes the temporary folder (its path without the trailing backslash);
/// problems are only traced.
void CleanUpTemporaryFolder(RunContext& run, std::unique_ptr<platform::PrivateFolder> folder,
                            const std::string& folder_path) {
  if (folder->HasSubfolder(kPromptLog)) {
    AllFileDelete(run, *folder, kPromptLog, "*.*");
    if (uint32_t error = folder->RemoveSubfolder(kPromptLog)) {
      DRIVER_TRACE(run, "PromptLog Folder Delete Error");
      DRIVER_TRACE(run, "GetLastError=%d", static_cast<int>(error));
    }
  }
  AllFileDelete(run, *folder, "", "*.*");
  if (folder->ReleaseAndRemove(folder_path) != 0) DRIVER_TRACE(run, "Temp Folder Delete Error");
  Checkpoint();
}

int StopProductServices(RunContext& run) {
  const std::string marker = run.ServiceMarkerPath();
  if (uint32_t error = platform::ReplaceFileWhole(marker, run.operation_time + "\r\n")) {
    // Without the marker a kill could leave the services stopped for good: do not stop them.
    DRIVER_TRACE(run, "Service Marker Write Error [dwRet=%d][FileName=%s]", static_cast<int>(error),
                 marker.c_str());
    return 2;
  }
  if (ControlProductService(run, ServiceMode::kStop, kLevelControlService) != 0) {
    DRIVER_TRACE(run, "Kelvora Wardline KVLevelControl Service Stop Error");
    ControlProductService(run, ServiceMode::kStart, kLevelControlService);
    return 2;
  }
  if (ControlProductService(run, ServiceMode::kStop, kDoRovezaService) != 0) {
    DRIVER_TRACE(run, "Kelvora Wardline DORoveza Service Stop Error");
    ControlProductService(run, ServiceMode::kStart, kDoRovezaService);
    ControlProductService(run, ServiceMode::kStart, kLevelControlService);
    return 2;
  }
  return 0;
}

int StartProductServices(RunContext& run) {
  if (StartServices(run, false) != 0) return 2;
  platform::RemoveFile(run.ServiceMarkerPath());
  return 0;
}

void RestartServicesLeftStopped(RunContext& run) {
  const std::string marker = run.ServiceMarkerPath();
  if (!platform::FileExists(marker)) return;
  DRIVER_TRACE(run, "Product Services Left Stopped [FileName=%s]", marker.c_str());
  // A service that was started but does not run yet keeps the marker for the next run.
  if (StartServices(run, true) == 0 && BothServicesRun(run)) platform::RemoveFile(marker);
}

int FinishInterruptedRun(RunContext& run, const DriverSettings& settings,
                         CollectionJournal& journal) {
  CollectionRecord record;
  switch (journal.Read(&record)) {
    case CollectionJournal::LeftOver::kNothing:
      return 0;
    case CollectionJournal::LeftOver::kUnreadable:
      DRIVER_TRACE(run, "Collection Record Read Error [FileName=%s]", journal.path().c_str());
      return CollectionFailed(run);
    case CollectionJournal::LeftOver::kNotARecord:
      DRIVER_TRACE(run, "Collection Record Read Error [FileName=%s]", journal.path().c_str());
      journal.Forget();
      return 0;
    case CollectionJournal::LeftOver::kRecord:
      break;
  }
  const std::string& committed =
      run.start_date_before_override.empty() ? settings.start_date : run.start_date_before_override;
  if (committed == record.operation_time) {
    DRIVER_TRACE(run, "Interrupted Run Committed [OperationTime=%s]",
                 record.operation_time.c_str());
    journal.Forget();
    return 0;
  }
  DRIVER_TRACE(run, "Interrupted Run Restore [OperationTime=%s]", record.operation_time.c_str());
  const bool rotation_open = !record.rotation_done && !record.rotations.empty();
  journal.Resume(std::move(record));
  if (rotation_open) {
    if (FileFailure failure = RotateAllGenerations(journal.record()); failure.failed()) {
      TraceFileFailure(run, failure);
      return CollectionFailed(run);
    }
    if (uint32_t error = journal.MarkRotated()) return JournalFailed(run, journal, error);
  }
  if (!Undo(run, journal)) {
    DRIVER_TRACE(run, "Interrupted Run Restore Error");
    return CollectionFailed(run);
  }
  Checkpoint();
  return 0;
}

// A run, step by step, with what each failure leaves for the next run. Nothing of the CSV
// files changes before the journal's record is on the disk, so a failure before it leaves
// nothing to do; from then on the record says what the next run undoes.
int RunOperation(RunContext& run) {
  DriverSettings settings;
  if (ReadSettings(run, &settings) != 0) return 2;  // nothing changed
  CollectionJournal journal(run.own_folder);
  if (FinishInterruptedRun(run, settings, journal) != 0) return 2;  // the record stays
  if (settings.kind_mask == 0) {
    DRIVER_TRACE(run, "All logs are turning off");
    return 0;
  }
  if (Terminated(run)) return CollectionFailed(run);  // nothing changed

  const bool rotates = StartDateDayChanged(run) != 0;
  std::string temporary_folder;
  std::unique_ptr<platform::PrivateFolder> temporary;
  if (PrepareTemporaryFolder(run, settings.csv_folder, &temporary_folder, &temporary) != 0) {
    return 2;  // nothing of the CSV files changed
  }
  CollectionRecord plan;
  if (FileFailure failure = PlanCollection(settings, run.operation_time, rotates, &plan);
      failure.failed()) {
    TraceFileFailure(run, failure);
    return CollectionFailed(run);  // nothing changed
  }
  if (uint32_t error = journal.Begin(plan)) return JournalFailed(run, journal, error);
  if (!plan.rotations.empty()) {
    // A rotation that stops half way keeps the record: the next run goes on from the files.
    if (FileFailure failure = RotateAllGenerations(journal.record()); failure.failed()) {
      TraceFileFailure(run, failure);
      return CollectionFailed(run);
    }
    if (uint32_t error = journal.MarkRotated()) return JournalFailed(run, journal, error);
  }

  run.environment.SleepSeconds(settings.sleep_time);
  // A termination before the commit: the services this run stopped start again, and the
  // record stays for the next run, which undoes whatever was appended.
  if (Terminated(run)) return EndTerminated(run, false);

  const bool control_services = ReadServiceSetting(run) == 1;
  if (control_services && StopProductServices(run) != 0) {
    journal.Forget();  // nothing was appended: the rotation (if any) stands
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
    journal.Forget();  // nothing was appended
    return CollectionFailed(run);
  }
  if (control_services && StartProductServices(run) != 0) {
    journal.Forget();  // nothing was appended
    return 2;
  }
  if (Terminated(run)) return EndTerminated(run, false);

  // The exports' files are taken only from the folder the driver holds. A failed merge is
  // taken back at once (or by the next run, when that fails too).
  const std::string held_path = temporary_folder.substr(0, temporary_folder.size() - 1);
  FileFailure merged;
  if (!temporary->IsAt(held_path)) {
    merged = {FileFailure::Step::kOpenExport, platform::kErrorFileInvalid, held_path};
  } else {
    merged = MergeAll(settings.kind_mask, settings.csv_folder, temporary_folder);
  }
  if (merged.failed()) {
    TraceFileFailure(run, merged);
    DRIVER_TRACE(run, "Save Marge File Error");
    CollectionFailed(run);
    Undo(run, journal);
    return 2;
  }
  if (Terminated(run)) return EndTerminated(run, false);

  // The one commit point: STARTDATE becomes this run's OperationTime. Before it the next run
  // undoes this one; after it the next run keeps it. A termination from here on waits for the
  // clean-up.
  if (WriteBackStartDate(run) != 0) {
    Undo(run, journal);
    return 2;
  }
  // The record goes only once the new STARTDATE is on the disk. Should the sync fail, the
  // record stays and the next run tells from STARTDATE whether this one committed.
  if (uint32_t error = platform::SyncFolder(run.own_folder)) {
    DRIVER_TRACE(run, "Write ini File Error [dwRet=%d]", static_cast<int>(error));
    ReportFailure(run, codes::kStartDateNotWritten, Cp932(texts::kSettingsNotWritten));
    return 2;
  }
  Checkpoint();
  journal.Forget();
  CleanUpTemporaryFolder(run, std::move(temporary), held_path);
  return 0;
}

}  // namespace hconqdx
