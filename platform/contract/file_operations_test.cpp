#include "platform/file_operations.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win32_error.h"
#include "tests/support/machine_folder.h"

namespace platform {
namespace {

using hcon_test::MachineFolder;
using hcon_test::ReadFile;
using hcon_test::WriteFile;

TEST(FileOperationsTest, RenameNeverReplacesAndDeleteRefusesFolders) {
  MachineFolder machine;
  WriteFile(machine.DriveC("a.txt"), "a");
  WriteFile(machine.DriveC("b.txt"), "b");
  EXPECT_EQ(RenameFile(machine.WindowsPath("a.txt"), machine.WindowsPath("b.txt")),
            kErrorAlreadyExists);
  EXPECT_EQ(ReadFile(machine.DriveC("b.txt")), "b");
  EXPECT_EQ(RemoveFile(machine.WindowsPath("b.txt")), kErrorSuccess);
  EXPECT_EQ(RenameFile(machine.WindowsPath("a.txt"), machine.WindowsPath("b.txt")), kErrorSuccess);
  EXPECT_EQ(ReadFile(machine.DriveC("b.txt")), "a");
  EXPECT_FALSE(FileExists(machine.WindowsPath("a.txt")));
  EXPECT_EQ(RenameFile(machine.WindowsPath("a.txt"), machine.WindowsPath("c.txt")),
            kErrorFileNotFound);
  EXPECT_EQ(RemoveFile(machine.WindowsPath("a.txt")), kErrorFileNotFound);
  EXPECT_EQ(RemoveFile("C:\\"), kErrorAccessDenied);
  EXPECT_EQ(RemoveFile("Q:\\a.txt"), kErrorPathNotFound);
}

TEST(FileOperationsTest, FoldersAreMadeWithTheirParentsAndRemovedWhenEmpty) {
  MachineFolder machine;
  EXPECT_EQ(CreateFolderWithParents(machine.WindowsPath("x/y/z/")), kErrorSuccess);
  EXPECT_EQ(GetFileAttributes(machine.WindowsPath("x/y/z")), kFileAttributeDirectory);
  EXPECT_EQ(CreateFolderWithParents(machine.WindowsPath("x/y/z")), kErrorAlreadyExists);
  EXPECT_EQ(RemoveFolder(machine.WindowsPath("x/y")), kErrorDirNotEmpty);
  EXPECT_EQ(RemoveFolder(machine.WindowsPath("x/y/z")), kErrorSuccess);
  WriteFile(machine.DriveC("f"), "");
  EXPECT_NE(CreateFolderWithParents(machine.WindowsPath("f/g")), kErrorSuccess);
}

TEST(FileOperationsTest, ListsTheNamesThatMatchAPattern) {
  MachineFolder machine;
  for (const char* name : {"Log.csv", "Log1.csv", "other.txt", "noext"}) {
    WriteFile(machine.DriveC(std::string("d/") + name), "");
  }
  std::vector<std::string> names;
  ASSERT_EQ(ListFolder(machine.WindowsPath("d"), "*.*", &names), kErrorSuccess);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Log.csv", "Log1.csv", "noext", "other.txt"}));
  ASSERT_EQ(ListFolder(machine.WindowsPath("d"), "log?.CSV", &names), kErrorSuccess);
  EXPECT_EQ(names, std::vector<std::string>{"Log1.csv"});
  EXPECT_EQ(ListFolder(machine.WindowsPath("d"), "*.bin", &names), kErrorFileNotFound);
  EXPECT_EQ(ListFolder(machine.WindowsPath("missing"), "*.*", &names), kErrorPathNotFound);
  // An empty folder is "nothing matches", not a folder that cannot be listed (Windows finds
  // "." and ".." in it, which are no names).
  ASSERT_EQ(CreateFolderWithParents(machine.WindowsPath("empty")), kErrorSuccess);
  EXPECT_EQ(ListFolder(machine.WindowsPath("empty"), "*.*", &names), kErrorFileNotFound);
}

TEST(FileOperationsTest, AppendsWholeLinesAndReportsTheSize) {
  MachineFolder machine;
  EXPECT_EQ(AppendToFile(machine.WindowsPath("e.log"), "one\r\n").error, kErrorSuccess);
  EXPECT_EQ(AppendToFile(machine.WindowsPath("e.log"), "two\r\n").error, kErrorSuccess);
  EXPECT_EQ(ReadFile(machine.DriveC("e.log")), "one\r\ntwo\r\n");
  uint64_t size = 0;
  EXPECT_EQ(FileSize(machine.WindowsPath("e.log"), &size), kErrorSuccess);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(FileSize(machine.WindowsPath("none.log"), &size), kErrorFileNotFound);
  const AppendedBytes unopened = AppendToFile(machine.WindowsPath("missing/e.log"), "x");
  EXPECT_EQ(unopened.error, kErrorPathNotFound);
  EXPECT_FALSE(unopened.opened);
}

}  // namespace
}  // namespace platform
