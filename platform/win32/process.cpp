#include "platform/process.h"

#include "windows_api.h"

#include <string>
#include <vector>

#include "handle.h"
#include "noted_termination.h"
#include "platform/termination_requests.h"
#include "platform/win32_error.h"
#include "wide_text.h"

namespace platform {
namespace {

/// The standard handles of the caller, made inheritable: the only handles the child gets.
std::vector<HANDLE> InheritableStandardHandles(STARTUPINFOA* startup) {
  std::vector<HANDLE> handles;
  HANDLE* slots[] = {&startup->hStdInput, &startup->hStdOutput, &startup->hStdError};
  const DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; ++i) {
    HANDLE handle = GetStdHandle(ids[i]);
    *slots[i] = handle;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) continue;
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    bool listed = false;
    for (HANDLE known : handles) listed = listed || known == handle;
    if (!listed) handles.push_back(handle);
  }
  startup->dwFlags |= STARTF_USESTDHANDLES;
  return handles;
}

/// An attribute list naming the handles a child may inherit.
class HandleList {
 public:
  explicit HandleList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (handles_.empty() || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    ready_ = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       handles_.size() * sizeof(HANDLE), nullptr, nullptr);
    if (!ready_) DeleteProcThreadAttributeList(list);
  }
  ~HandleList() {
    if (ready_) DeleteProcThreadAttributeList(list());
  }
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST list() {
    return ready_ ? reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()) : nullptr;
  }
  bool empty() const { return handles_.empty(); }

 private:
  std::vector<HANDLE> handles_;
  std::vector<char> storage_;
  bool ready_ = false;
};

// How long a failed child leaves the caller's console handler to note a request.
constexpr uint64_t kConsoleEventMilliseconds = 500;

bool IsFolder(std::string_view path) {
  const DWORD attributes = GetFileAttributesW(WideFromCp932(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

uint32_t RunProcessAndWait(std::string_view command_line, std::string_view current_folder,
                           uint32_t* exit_code) {
  if (command_line.find_first_not_of(" \t") == std::string_view::npos) return kErrorFileNotFound;
  const std::string folder(current_folder);
  if (!IsFolder(folder)) return kErrorDirectory;

  STARTUPINFOEXA startup{};
  startup.StartupInfo.cb = sizeof(startup);
  HandleList inherited(InheritableStandardHandles(&startup.StartupInfo));
  startup.lpAttributeList = inherited.list();
  const DWORD flags = startup.lpAttributeList != nullptr ? EXTENDED_STARTUPINFO_PRESENT : 0;

  // The command line is handed over as the caller wrote it; the system searches the
  // program in the caller's folder, the current folder and PATH.
  std::string line(command_line);
  // The child runs in a job that ends with the last handle to it: the caller's, which no child
  // inherits. Created suspended, it is in the job before it runs a single instruction.
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (job == nullptr) return GetLastError();
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof(limits))) {
    return GetLastError();
  }
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, !inherited.empty(),
                      flags | CREATE_SUSPENDED, nullptr, folder.c_str(), &startup.StartupInfo,
                      &child)) {
    return GetLastError();
  }
  UniqueHandle process(child.hProcess);
  UniqueHandle thread(child.hThread);
  if (!AssignProcessToJobObject(job.get(), process.get())) {
    const DWORD error = GetLastError();
    TerminateProcess(process.get(), 1);
    return error;
  }
  ResumeThread(thread.get());
  // A termination request of the caller ends the child with the job (a console program gets
  // the console's Ctrl+C itself; the job makes sure of the rest).
  constexpr DWORD kPollMilliseconds = 50;
  uint64_t since_request = 0;
  while (WaitForSingleObject(process.get(), kPollMilliseconds) == WAIT_TIMEOUT) {
    if (TerminationRequest() == 0) continue;
    since_request += kPollMilliseconds;
    if (since_request >= kChildGraceMilliseconds) TerminateJobObject(job.get(), 1);
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code)) return GetLastError();
  // The console hands Ctrl+C to each process attached to it on a thread of its own, in no set
  // order: a child that it ended can be seen to end before the caller's handler has run. A
  // failed child so leaves that handler a moment, and the caller sees the request with the
  // failure, as on Linux, where the signal reaches both at once.
  if (code != 0 && NotingTerminationRequests() && TerminationRequest() == 0) {
    WaitUnlessTerminated(kConsoleEventMilliseconds);
  }
  *exit_code = code;
  return kErrorSuccess;
}

}  // namespace platform
