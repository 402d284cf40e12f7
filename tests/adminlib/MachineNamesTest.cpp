#include "adminlib/MachineNames.h"

#include <gtest/gtest.h>

#include "tests/adminlib/TestHost.h"

namespace lw::adminlib::test {
namespace {

TEST(MachineNamesTest, UncFormHasExactlyTheTwoLeadingBackslashesAdded) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      // name, ToUncMachineName, StripUncPrefix
      {"", "", ""},
      {"XP01", "\\\\XP01", "XP01"},
      {"\\XP01", "\\\\XP01", "\\XP01"},
      {"\\\\XP01", "\\\\XP01", "XP01"},
      {"\\\\\\XP01", "\\\\\\XP01", "\\XP01"},
      {"\\", "\\\\", "\\"},
      {"\\\\", "\\\\", ""},
  };
  for (const auto& [name, unc, stripped] : cases) {
    EXPECT_EQ(ToUncMachineName(name), unc) << name;
    EXPECT_EQ(StripUncPrefix(name), stripped) << name;
  }
}

TEST(MachineNamesTest, LocalMachineIsEmptyOrTheComputerNameInAnyCase) {
  auto system = std::make_shared<TestSystem>();
  system->computerName = "ADMINPC";
  platform::Platform platform = MakeHostPlatform(system);
  const std::pair<const char*, bool> cases[] = {
      {"", true},        {"\\\\", true},        {"ADMINPC", true},
      {"adminpc", true}, {"\\\\AdminPc", true}, {"\\ADMINPC", true},
      {"XP01", false},   {"\\\\XP01", false},   {"ADMINPC2", false},
      {"\\", false},     {"ADMIN", false},
  };
  for (const auto& [name, local] : cases) {
    EXPECT_EQ(IsLocalMachine(platform, name), local) << name;
    EXPECT_EQ(IsLocalMachine(name, "ADMINPC"), local) << name;
  }
}

}  // namespace
}  // namespace lw::adminlib::test
