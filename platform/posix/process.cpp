#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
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

// Owns the spawn attributes and file actions for one start.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  int Prepare(const std::string& folder) {
    // The child starts with every signal at its default and none blocked, whatever the
    // caller ignores (a closed pipe) or blocks.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    int error = ::posix_spawnattr_setsigdefault(&attributes_, &all);
    if (error == 0) error = ::posix_spawnattr_setsigmask(&attributes_, &none);
    if (error == 0) {
      error =
          ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    if (error == 0) error = ::posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
    return error;
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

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

  SpawnSetup setup;
  int error = setup.Prepare(*folder);
  pid_t child = -1;
  if (error == 0) {
    error = ::posix_spawn(&child, program->c_str(), setup.actions(), setup.attributes(),
                          argv.data(), environ);
  }
  if (error != 0) return Win32ErrorFromErrno(error);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Win32ErrorFromErrno(errno);
  }
  *exit_code = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status))
                                 : 128u + static_cast<uint32_t>(WTERMSIG(status));
  return kErrorSuccess;
}

}  // namespace platform
