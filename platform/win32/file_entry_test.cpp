// What Wine cannot show (it makes no junction or symbolic link): how an entry's attributes
// decide whether it is looked into. A reparse point is a link whatever else it says, so the
// private folder removes a junction as a link and never empties the folder it names, and
// InspectFile calls no link a regular file.
#include "file_entry.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FileEntryTest, AReparsePointIsALinkWhateverElseItIs) {
  const struct {
    const char* what;
    DWORD attributes;
    EntryKind kind;
  } cases[] = {
      {"file", FILE_ATTRIBUTE_ARCHIVE, EntryKind::kFile},
      {"read-only file", FILE_ATTRIBUTE_READONLY, EntryKind::kFile},
      {"plain file", FILE_ATTRIBUTE_NORMAL, EntryKind::kFile},
      {"folder", FILE_ATTRIBUTE_DIRECTORY, EntryKind::kFolder},
      {"hidden read-only folder",
       FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY,
       EntryKind::kFolder},
      {"junction or link to a folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT,
       EntryKind::kLink},
      {"link to a file", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, EntryKind::kLink},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KindOf(c.attributes), c.kind) << c.what;
  }
}

TEST(FileEntryTest, FactsComeFromTheInformationOfTheHandle) {
  BY_HANDLE_FILE_INFORMATION info{};
  info.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
  info.dwVolumeSerialNumber = 0x43000000;
  info.nFileIndexHigh = 0x12;
  info.nFileIndexLow = 0x3456789A;
  info.nFileSizeHigh = 1;
  info.nFileSizeLow = 5;
  FileFacts facts = FactsOf(info);
  EXPECT_TRUE(facts.regular_file);
  EXPECT_EQ(facts.identity, (FileIdentity{0x43000000, 0x123456789A}));
  EXPECT_EQ(facts.size, 0x100000005u);
  for (DWORD other : {DWORD{FILE_ATTRIBUTE_DIRECTORY},
                      DWORD{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
                      DWORD{FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
                      DWORD{FILE_ATTRIBUTE_DEVICE}}) {
    info.dwFileAttributes = other;
    EXPECT_FALSE(FactsOf(info).regular_file) << std::hex << other;
  }
}

}  // namespace
}  // namespace platform
