#include "platform/api/WinError.h"

#include <gtest/gtest.h>

#include <thread>

namespace lw::platform {
namespace {

TEST(WinErrorTest, TextsAreWindowsWording) {
  const std::pair<WinError, const char*> cases[] = {
      {5, "Access is denied."},
      {2, "The system cannot find the file specified."},
      {53, "The network path was not found."},
      {1326, "The user name or password is incorrect."},
      {1008, "An attempt was made to reference a token that does not exist."},
      {145, "The directory is not empty."},
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(WindowsErrorText(code), text) << code;
}

TEST(WinErrorTest, EveryCodeTheProgramRecordsHasItsOwnText) {
  for (WinError code :
       {2u,    3u,    5u,    6u,    53u,   67u,   87u,   145u,  234u,  259u,  267u, 1008u,
        1016u, 1203u, 1208u, 1222u, 1232u, 1245u, 1326u, 1722u, 1792u, 2221u, 2250u}) {
    EXPECT_EQ(WindowsErrorText(code).find("Unknown error"), std::string::npos) << code;
  }
  EXPECT_EQ(WindowsErrorText(0xE0020009), "Unknown error (0xE0020009).");
}

TEST(WinErrorTest, LastErrorIsPerThread) {
  SetThreadLastError(5);
  std::thread([] {
    EXPECT_EQ(GetThreadLastError(), 0u);
    SetThreadLastError(53);
  }).join();
  EXPECT_EQ(GetThreadLastError(), 5u);
}

}  // namespace
}  // namespace lw::platform
