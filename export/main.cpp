#include <exception>
#include <string>

#include "export/front/entry.h"
#include "platform/console.h"

int main(int argc, char* argv[]) {
  try {
    return qdxbkup::_tmain(argc, argv);
  } catch (const std::exception& error) {
    // Whatever went wrong, the caller sees the command's failure code, never a crash.
    platform::WriteStderr(std::string("Fatal Error: ") + error.what() + "\n");
    return 1;
  }
}
