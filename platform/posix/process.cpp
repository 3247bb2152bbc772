#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host_paths.h"
#include "platform/codepage.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/termination_requests.h"
#include "platform/win32_error.h"
#include "win32_error_from_errno.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

bool EndsWithExe(const std::string& name) {
  if (name.size() < 4) return false;
  std::string suffix = name.substr(name.size() - 4);
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == ".exe";
}

// The folders searched for a bare program name, in order.
std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders;
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) folders.push_back(self.parent_path().string());
  fs::path current = fs::current_path(error);
  if (!error) folders.push_back(current.string());
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest = path;
    while (true) {
      const std::size_t colon = rest.find(':');
      std::string_view entry = rest.substr(0, colon);
      folders.emplace_back(entry.empty() ? "." : entry);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return folders;
}

// The host path of the program that `name` (code page 932) names, or nullopt.
std::optional<std::string> FindProgram(const std::string& name) {
  std::vector<std::string> candidates;
  if (name.find_first_of("\\/:") != std::string::npos) {
    std::optional<std::string> host = ToHostPath(name);
    if (!host) return std::nullopt;
    candidates.push_back(*host);
    if (EndsWithExe(*host)) candidates.push_back(host->substr(0, host->size() - 4));
  } else {
    const std::string host_name = Cp932ToUtf8(name);
    for (const std::string& folder : SearchFolders()) {
      candidates.push_back(folder + "/" + host_name);
      if (EndsWithExe(host_name)) {
        candidates.push_back(folder + "/" + host_name.substr(0, host_name.size() - 4));
      }
    }
  }
  for (const std::string& candidate : candidates) {
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

// Arguments reach the child in the locale's character set, as the console does.
std::string ToChildText(const std::string& text) {
  return ConsoleConvertsToUtf8() ? Cp932ToUtf8(text) : text;
}

// The child's side of the start, between fork and exec: only calls that are safe there. The
// child dies with the caller (a kill -9 of the caller must not leave it running unwatched),
// starts with every signal at its default and none blocked, whatever the caller ignores (a
// closed pipe) or catches, and reports a failed exec through `report`.
[[noreturn]] void BecomeChild(pid_t parent, const char* folder, const char* program,
                              char* const argv[], int report) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // the caller died before the line above
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  int error = ::chdir(folder) == 0 ? 0 : errno;
  if (error == 0) {
    ::execve(program, argv, environ);
    error = errno;
  }
  ssize_t ignored = ::write(report, &error, sizeof(error));
  (void)ignored;
  ::_exit(127);
}

// The errno of a failed exec, read from the report pipe (0 when the exec succeeded: the pipe
// closed with it).
int ExecError(int report) {
  int error = 0;
  ssize_t got;
  do {
    got = ::read(report, &error, sizeof(error));
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof(error)) ? error : 0;
}

// Waits for the child. A termination request of the caller is passed on to it, and after the
// grace time it is ended by force.
int WaitForChild(pid_t child, int* status) {
  constexpr uint64_t kPollMilliseconds = 50;
  uint64_t since_request = 0;
  bool passed_on = false;
  while (true) {
    const pid_t done = ::waitpid(child, status, WNOHANG);
    if (done == child) return 0;
    if (done < 0 && errno != EINTR) return errno;
    if (TerminationRequest() != 0) {
      if (!passed_on) {
        ::kill(child, SIGTERM);
        passed_on = true;
      } else if (since_request >= kChildGraceMilliseconds) {
        ::kill(child, SIGKILL);
      }
      since_request += kPollMilliseconds;
    }
    struct timespec pause = {0, static_cast<long>(kPollMilliseconds) * 1000000L};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

uint32_t RunProcessAndWait(std::string_view command_line, std::string_view current_folder,
                           uint32_t* exit_code) {
  std::vector<std::string> arguments = SplitCommandLine(command_line);
  if (arguments.empty() || arguments[0].empty()) return kErrorFileNotFound;
  std::optional<std::string> program = FindProgram(arguments[0]);
  if (!program) return kErrorFileNotFound;

  std::optional<std::string> folder = ToHostPath(current_folder);
  struct stat info;
  if (!folder || ::stat(folder->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return kErrorDirectory;
  }

  std::vector<std::string> child_arguments;
  child_arguments.push_back(*program);
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    child_arguments.push_back(ToChildText(arguments[i]));
  }
  std::vector<char*> argv;
  for (std::string& argument : child_arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return Win32ErrorFromErrno(errno);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) BecomeChild(parent, folder->c_str(), program->c_str(), argv.data(), report[1]);
  const int fork_error = child < 0 ? errno : 0;
  ::close(report[1]);
  if (fork_error != 0) {
    ::close(report[0]);
    return Win32ErrorFromErrno(fork_error);
  }
  const int exec_error = ExecError(report[0]);
  ::close(report[0]);
  int status = 0;
  const int wait_error = WaitForChild(child, &status);
  if (exec_error != 0) return Win32ErrorFromErrno(exec_error);
  if (wait_error != 0) return Win32ErrorFromErrno(wait_error);
  *exit_code = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status))
                                 : 128u + static_cast<uint32_t>(WTERMSIG(status));
  return kErrorSuccess;
}

}  // namespace platform
