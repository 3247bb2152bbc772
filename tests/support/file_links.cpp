#include "tests/support/file_links.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace hcon_test {

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
  std::error_code error;
  if (fs::is_directory(target, error)) {
    fs::create_directory_symlink(target, link, error);
  } else {
    fs::create_symlink(target, link, error);
  }
  // A system may report success and make nothing: only a link that is there counts.
  return !error && fs::is_symlink(fs::symlink_status(link, error));
}

}  // namespace hcon_test
