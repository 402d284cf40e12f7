#include <gtest/gtest.h>

#include "platform/lab/Lab.h"
#include "platform/lab/generator/LabGenerator.h"
#include "tests/platform/lab/generator/LabReading.h"
#include "tests/support/TestSupport.h"

namespace lw::labgen {
namespace {

// A generated lab is only useful if the lab backend runs it as the tour describes it: every
// machine answers its registry connection as its state says, and a logged-on user's hive is
// mounted with its folders.
TEST(GeneratedLabRuns, EveryMachineAnswersAsLabJsonSays) {
  test::TempDir temp;
  LabSettings settings;
  settings.machines = 40;
  settings.seed = 3;
  settings.timeScale = 0;
  GenerateLab(settings, temp.path() / "lab");
  const auto lab = platform::lab::Lab::Load(temp.path() / "lab");
  auto registry = lab->CreateRegistry();

  int connected = 0, withUser = 0;
  for (const auto& machine : lab->config().machines) {
    platform::HKey root = platform::kNoKey;
    const platform::WinError error =
        registry->ConnectRegistry(machine.name, platform::kHKeyLocalMachine, &root);
    const bool nt4 = machine.os.rfind("4.", 0) == 0;
    const auto& identity = lab->IdentityAccount();
    const bool admin = lab->accounts().IsAdministrator(machine, identity);
    const auto* service = [&]() -> const platform::lab::ServiceConfigEntry* {
      for (const auto& entry : machine.services) {
        if (entry.name == "RemoteRegistry") return &entry;
      }
      return nullptr;
    }();
    const bool serviceRuns =
        nt4 || !service || service->state == platform::lab::ServiceStateConfig::Running;
    const platform::WinError expected = machine.name == lab->config().localComputer
                                            ? platform::kErrorSuccess
                                        : !machine.ping || !serviceRuns ? platform::kErrorBadNetPath
                                        : !admin ? platform::kErrorAccessDenied
                                                 : platform::kErrorSuccess;
    EXPECT_EQ(error, expected) << machine.name;
    if (error != platform::kErrorSuccess) continue;
    ++connected;
    registry->CloseKey(root);

    if (!machine.interactiveUser) continue;
    ++withUser;
    const auto* user = lab->accounts().FindQualified(*machine.interactiveUser);
    ASSERT_NE(user, nullptr) << machine.name;
    const std::string sid = user->sid.ToString();
    const auto hives = lab->UserHives(machine.name);
    EXPECT_NE(std::find(hives.begin(), hives.end(), sid + "_Classes"), hives.end()) << machine.name;
    platform::HKey users = platform::kNoKey, folders = platform::kNoKey;
    ASSERT_EQ(registry->ConnectRegistry(machine.name, platform::kHKeyUsers, &users),
              platform::kErrorSuccess);
    EXPECT_EQ(registry->OpenKey(users,
                                sid + "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                                      "User Shell Folders",
                                platform::kKeyRead, &folders),
              platform::kErrorSuccess)
        << machine.name << ": the interactive user's hive was not mounted from its profile";
    registry->CloseKey(folders);
    registry->CloseKey(users);
  }
  EXPECT_GT(connected, 20);
  EXPECT_GT(withUser, 10);
}

// The machine details read five WMI classes; every machine the generator gives WMI answers them.
TEST(GeneratedLabRuns, MachinesWithWmiAnswerTheDetailQueries) {
  test::TempDir temp;
  LabSettings settings;
  settings.machines = 40;
  settings.seed = 5;
  settings.timeScale = 0;
  GenerateLab(settings, temp.path() / "lab");
  const auto lab = platform::lab::Lab::Load(temp.path() / "lab");
  auto wmi = lab->CreateWmi();
  const std::pair<const char*, const char*> queries[] = {
      {"Select * from Win32_BIOS where PrimaryBIOS = true", "SerialNumber"},
      {"Select * from Win32_DesktopMonitor", "MonitorType"},
      {"Select * from Win32_ComputerSystem", "TotalPhysicalMemory"},
      {"Select * from Win32_ComputerSystemProduct", "Vendor"},
      {"SELECT * FROM Win32_NetworkAdapter WHERE AdapterType = 'Ethernet 802.3' ", "MACAddress"},
  };
  int answered = 0;
  for (const auto& machine : lab->config().machines) {
    const bool reachable = machine.ping && !machine.faults.refuseAfterCalls &&
                           !machine.faults.offlineAfterCalls &&
                           lab->accounts().IsAdministrator(machine, lab->IdentityAccount());
    if (!machine.wmi || !reachable) continue;
    ++answered;
    for (const auto& [query, property] : queries) {
      const platform::WmiResult result = wmi->QueryFirst(machine.name, query);
      ASSERT_EQ(result.status, platform::WmiStatus::Row) << machine.name << ": " << query;
      ASSERT_NE(result.Property(property), nullptr) << machine.name << ": " << query;
      EXPECT_NE(*result.Property(property), "") << machine.name << ": " << query;
    }
  }
  EXPECT_GT(answered, 5);
}

}  // namespace
}  // namespace lw::labgen
