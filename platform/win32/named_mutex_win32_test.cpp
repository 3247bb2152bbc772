// The instance mutex is one for the whole machine: every session finds it under Global\.
#include "windows_api.h"

#include <gtest/gtest.h>

#include "platform/named_mutex.h"
#include "platform/win32_error.h"

namespace platform {
namespace {

TEST(NamedMutexWin32Test, TheMutexIsGlobalToEverySession) {
  std::unique_ptr<NamedMutex> mutex;
  ASSERT_EQ(NamedMutex::Create("HconGlobalNameTest", &mutex), kErrorSuccess);
  HANDLE global = OpenMutexA(SYNCHRONIZE, FALSE, "Global\\HconGlobalNameTest");
  ASSERT_NE(global, nullptr) << GetLastError();
  CloseHandle(global);
  std::unique_ptr<NamedMutex> second;
  EXPECT_EQ(NamedMutex::Create("HconGlobalNameTest", &second), kErrorAlreadyExists);
  EXPECT_TRUE(NamedMutexIsHeld("HconGlobalNameTest"));
  mutex.reset();
  EXPECT_FALSE(NamedMutexIsHeld("HconGlobalNameTest"));
}

}  // namespace
}  // namespace platform
