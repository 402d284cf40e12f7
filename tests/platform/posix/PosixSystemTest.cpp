#include "platform/posix/PosixSystem.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/posix/EnvironmentExpansion.h"

namespace lw::platform::posix {
namespace {

TEST(EnvironmentExpansionTest, FollowsExpandEnvironmentStrings) {
  const std::map<std::string, std::string> variables = {{"A", "alpha"}, {"B", "beta"}};
  const auto lookup = [&](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
  const std::pair<const char*, const char*> cases[] = {
      {"%A%", "alpha"},
      {"x%A%y%B%z", "xalphaybetaz"},
      {"%A%%B%", "alphabeta"},
      {"%MISSING%\\x", "%MISSING%\\x"},
      {"%MISSING%A%", "%MISSINGalpha"},  // the closing sign opens the next reference
      {"50% off %A%", "50% off alpha"},
      {"100%", "100%"},
      {"%%", "%%"},
      {"%A", "%A"},
      {"", ""},
  };
  for (const auto& [text, expanded] : cases) {
    EXPECT_EQ(ExpandPercentReferences(text, lookup), expanded) << text;
  }
}

TEST(PosixSystemTest, ExpandsTheProcessEnvironmentIgnoringCase) {
  ::setenv("LwExpandTest", "C:\\Value", 1);
  PosixSystem system({});
  EXPECT_EQ(system.ExpandEnvironmentStrings("%LWEXPANDTEST%\\x"), "C:\\Value\\x");
  EXPECT_EQ(system.ExpandEnvironmentStrings("%lwexpandtest%"), "C:\\Value");
  ::unsetenv("LwExpandTest");
  EXPECT_EQ(system.ExpandEnvironmentStrings("%LwExpandTest%"), "%LwExpandTest%");
}

TEST(PosixSystemTest, ComputerNameIsTheUpperCasedShortHostName) {
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  std::string expected(host);
  expected = expected.substr(0, expected.find('.'));
  for (char& c : expected)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  PosixSystem system({});
  const std::string name = system.ComputerName();
  EXPECT_LE(name.size(), 15u);
  EXPECT_EQ(name, expected.substr(0, 15));
}

TEST(PosixSystemTest, ReportsUserProgramAndVersion) {
  PosixSystem system({"prog", "--lab", "x"});
  const passwd* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(system.UserName(), user->pw_name);
  EXPECT_EQ(system.CommandLine(), (std::vector<std::string>{"prog", "--lab", "x"}));
  EXPECT_EQ(system.ModulePath(), std::filesystem::read_symlink("/proc/self/exe").string());
  const OsVersionInfo version = system.OsVersion();
  EXPECT_EQ(version.platform, OsVersionInfo::PlatformId::WindowsNT);
  EXPECT_EQ(version.major * 100 + version.minor, 601u);
}

}  // namespace
}  // namespace lw::platform::posix
