#include "driver/collection_steps.h"
#include "platform/win32_error.h"

namespace hconqdx {
namespace {

constexpr char kTraceUnit[] = "command.cpp";
constexpr std::string_view kPromptLog = "PromptLog";

}  // namespace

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

void CleanUpTemporaryFolder(RunContext& run, std::unique_ptr<platform::PrivateFolder> folder,
                            const std::string& temporary_folder) {
  if (folder->HasSubfolder(kPromptLog)) {
    AllFileDelete(run, *folder, kPromptLog, "*.*");
    if (uint32_t error = folder->RemoveSubfolder(kPromptLog)) {
      DRIVER_TRACE(run, "PromptLog Folder Delete Error");
      DRIVER_TRACE(run, "GetLastError=%d", static_cast<int>(error));
    }
  }
  AllFileDelete(run, *folder, "", "*.*");
  const std::string path = temporary_folder.substr(0, temporary_folder.size() - 1);
  if (folder->ReleaseAndRemove(path) != 0) DRIVER_TRACE(run, "Temp Folder Delete Error");
  run.environment.Checkpoint();
}

}  // namespace hconqdx
