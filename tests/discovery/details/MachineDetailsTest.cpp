#include "discovery/details/MachineDetails.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adminlib/LastError.h"
#include "discovery/details/WmiDetail.h"
#include "platform/lab/Lab.h"
#include "tables/DateTime.h"
#include "tests/discovery/FixtureLab.h"
#include "tests/support/TestSupport.h"

namespace lw::discovery {
namespace {

using platform::lab::Facility;

constexpr std::uint32_t kAllWithoutWmi = kContentAllDetails & ~kContentUseWMI;

platform::RegData Sz(const std::string& text) {
  platform::RegData data{platform::RegType::Sz, {text.begin(), text.end()}};
  data.bytes.push_back(0);
  return data;
}

platform::RegData Dword(std::uint32_t value) {
  return {platform::RegType::Dword,
          {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
           static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
}

// The fixture lab behind a platform, run from ADMINPC. Registry writes stay in the lab's memory.
class MachineDetailsTest : public ::testing::Test {
 protected:
  void SetUp() override { Load(); }

  /// Reloads the lab with the first occurrence of each text in lab.json replaced.
  void Load(const std::vector<std::pair<std::string, std::string>>& replacements = {}) {
    platform_ = test::LoadFixtureLab(temp_.path() / ("lab" + std::to_string(++loads_)),
                                     temp_.path() / "config", replacements);
  }

  /// Writes a value into HKEY_LOCAL_MACHINE of the machine, creating the key.
  void SetValue(const std::string& machine, const std::string& key, const std::string& name,
                const platform::RegData& data) {
    platform::Registry& registry = *platform_->registry;
    platform::HKey root = platform::kNoKey;
    ASSERT_EQ(registry.ConnectRegistry("\\\\" + machine, platform::kHKeyLocalMachine, &root), 0u);
    platform::HKey opened = platform::kNoKey;
    ASSERT_EQ(registry.CreateKey(root, key, platform::kKeyAllAccess, nullptr, &opened, nullptr),
              0u);
    ASSERT_EQ(registry.SetValue(opened, name, data), 0u);
    registry.CloseKey(opened);
    registry.CloseKey(root);
  }

  void DeleteKey(const std::string& machine, const std::string& key) {
    platform::Registry& registry = *platform_->registry;
    platform::HKey root = platform::kNoKey;
    ASSERT_EQ(registry.ConnectRegistry("\\\\" + machine, platform::kHKeyLocalMachine, &root), 0u);
    ASSERT_EQ(registry.DeleteKey(root, key), 0u);
    registry.CloseKey(root);
  }

  MachineDetails Collect(const std::string& machine, std::uint32_t mask,
                         RegistryConnect connect = RegistryConnect::WhenDetailsAsked) {
    return CollectMachineDetails(*platform_, machine, mask, connect);
  }

  lw::test::TempDir temp_;
  int loads_ = 0;
  std::shared_ptr<platform::Platform> platform_;
};

TEST_F(MachineDetailsTest, AReachableMachineCarriesEveryDetailItsSourcesHave) {
  SetValue("XP01", "SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Parameters", "srvcomment",
           Sz("Accounting desk"));
  const MachineDetails d = Collect("\\\\XP01", kContentAllDetails);
  EXPECT_EQ(d.DataContentFlag, kContentAllDetails);
  EXPECT_FALSE(d.Disconnected());
  EXPECT_TRUE(d.RegistryTried);
  EXPECT_EQ(d.Description, "Accounting desk");
  EXPECT_EQ(d.IPAddress, "10.20.0.11");
  EXPECT_TRUE(d.TimeOfDay.has_value());
  EXPECT_EQ(d.OSVersion, "5.1");
  EXPECT_EQ(d.BuildNumber, 2600);
  EXPECT_EQ(d.ProductID, "");  // the fixture's hive has none
  EXPECT_EQ(d.ServicePack, "");
  EXPECT_FALSE(d.InstallDate.has_value());
  EXPECT_EQ(d.OSType, "Laptop");
  EXPECT_EQ(d.BIOSSerialNumber, "7XKQ2J1") << "the row of the primary BIOS";
  EXPECT_EQ(d.MonitorType, "Plug and Play Monitor");
  EXPECT_EQ(d.PhysicalMemory, 524288) << "536281088 bytes, rounded up to 512 MB, in KB";
  EXPECT_EQ(d.MACAddress, "00:0C:29:A1:B2:C3") << "the Ethernet adapter's";
  EXPECT_EQ(d.ComputerSystemProductName, "Dell Inc. Latitude D610");
  EXPECT_EQ(d.Processor, "");
  EXPECT_EQ(d.CurrentUsers, "jsmith");
  EXPECT_EQ(d.InstalledApps, "Contoso Ledger 4.2 (4.2.1)\r\n");
  // One WMI connection for each of the five WMI details.
  EXPECT_EQ(platform_->lab->Counts("XP01")[Facility::Wmi], 5u);
}

TEST_F(MachineDetailsTest, WithoutWmiMemoryAndMacComeFromRegistryAndTransports) {
  const MachineDetails d =
      Collect("XP01", kContentPhysicalMemory | kContentMACAddress | kContentScanned);
  EXPECT_EQ(d.PhysicalMemory, 527) << "0x1FEF0000 bytes / 1 MB + 16.5, in MB";
  EXPECT_EQ(d.MACAddress, "00-0C-29-A1-B2-C3");
  EXPECT_EQ(platform_->lab->Counts("XP01")[Facility::Wmi], 0u);
  // VISTA01 reports one transport only: nothing to choose from.
  EXPECT_EQ(Collect("VISTA01", kContentMACAddress).MACAddress, "");
}

TEST_F(MachineDetailsTest, WmiDetailsHoldTheTextOfWhatWentWrong) {
  struct Case {
    const char* machine;
    std::string text;
  };
  const Case cases[] = {
      {"VISTA01", "<WMI not available>"},                 // the lab gives it no WMI
      {"W2K01", "<WMI The RPC server is unavailable.>"},  // its WMI fails to connect
      {"ADMINPC", "<Item not available>"},                // WMI without these classes
  };
  for (const Case& c : cases) {
    const MachineDetails d = Collect(c.machine, kContentAllDetails);
    EXPECT_FALSE(d.Disconnected()) << c.machine;
    EXPECT_EQ(d.BIOSSerialNumber, c.text) << c.machine;
    EXPECT_EQ(d.MonitorType, c.text) << c.machine;
    EXPECT_EQ(d.ComputerSystemProductName, c.text) << c.machine;
    EXPECT_EQ(d.MACAddress, c.text) << c.machine;
    EXPECT_FALSE(d.PhysicalMemory.has_value()) << c.machine << ": a number cannot hold the text";
    EXPECT_NE(d.OSVersion, "") << c.machine << ": the registry details do not suffer";
    // The text is the library's last error too.
    adminlib::SetLastErrorText("before", false, 1);
    Collect(c.machine, kContentMonitorType);
    EXPECT_EQ(adminlib::GetLastErrorText(), c.text) << c.machine;
    EXPECT_EQ(adminlib::GetLastErrorCode(), adminlib::kVktErrorOwnText);
  }
}

TEST_F(MachineDetailsTest, WmiWithoutAPlatformFacilityIsNotAvailable) {
  platform_->wmi.reset();
  EXPECT_EQ(Collect("XP01", kContentBIOSSerialNumber).BIOSSerialNumber, kWmiNotAvailable);
}

TEST_F(MachineDetailsTest, UnreachableOrUnmanageableMachinesAreRedWithoutDetails) {
  // OFFLINE01 is off the network, XP02 does not run its remote registry, and the program's
  // identity is no administrator of LOCKED01.
  for (const char* machine : {"OFFLINE01", "XP02", "LOCKED01"}) {
    const MachineDetails d = Collect(machine, kContentAllDetails);
    EXPECT_TRUE(d.Disconnected()) << machine;
    EXPECT_EQ(d.DataContentFlag, kContentAllDetails | kContentDisconnected) << machine;
    EXPECT_EQ(d.IPAddress, "") << machine;
    EXPECT_EQ(d.OSVersion, "") << machine;
    EXPECT_EQ(d.BIOSSerialNumber, "") << machine;
    EXPECT_EQ(d.CurrentUsers, "") << machine;
    EXPECT_EQ(d.InstalledApps, "") << machine;
    EXPECT_FALSE(d.TimeOfDay || d.InstallDate || d.BuildNumber || d.PhysicalMemory) << machine;
    EXPECT_EQ(platform_->lab->Counts(machine)[Facility::Wmi], 0u) << machine;
  }
}

TEST_F(MachineDetailsTest, ARedMachineSaysWhichCheckFailedAndWhatItUsuallyMeans) {
  const std::pair<const char*, const char*> cases[] = {
      {"OFFLINE01", "The machine is off or out of reach"},
      {"XP02", "its Remote Registry service is stopped"},
      {"LOCKED01", "(error 5: Access is denied.) You are not an administrator there"},
  };
  for (const auto& [machine, expected] : cases) {
    const MachineDetails d = Collect(machine, kContentScanned | kContentIPAddress);
    EXPECT_EQ(d.RedReason.rfind("Remote registry not reached (error ", 0), 0u) << d.RedReason;
    EXPECT_NE(d.RedReason.find(expected), std::string::npos) << machine << ": " << d.RedReason;
  }
  EXPECT_EQ(Collect("XP01", kContentScanned | kContentIPAddress).RedReason, "");
}

TEST_F(MachineDetailsTest, TheRegistryIsConnectedOnlyWhenDetailsAreAskedOrAlways) {
  struct Case {
    std::uint32_t mask;
    RegistryConnect connect;
    bool tried;
    std::uint32_t flag;
  };
  const Case cases[] = {
      {kContentScanned, RegistryConnect::WhenDetailsAsked, false, kContentScanned},  // never red
      {kContentScanned | kContentUseWMI, RegistryConnect::WhenDetailsAsked, true,
       kContentScanned | kContentUseWMI | kContentDisconnected},
      {0, RegistryConnect::Always, true, kContentScanned | kContentDisconnected},
      {kContentScanned | kContentDisconnected, RegistryConnect::Always, true,
       kContentScanned | kContentDisconnected},
  };
  for (const Case& c : cases) {
    platform_->lab->ResetCounts();
    const MachineDetails d = Collect("OFFLINE01", c.mask, c.connect);
    EXPECT_EQ(d.RegistryTried, c.tried) << c.mask;
    EXPECT_EQ(d.DataContentFlag, c.flag) << c.mask;
    EXPECT_EQ(platform_->lab->Counts("OFFLINE01")[Facility::Registry] > 0, c.tried) << c.mask;
  }
  // A red mark of an earlier scan goes when the registry answers again.
  EXPECT_EQ(Collect("XP01", kContentScanned | kContentDisconnected, RegistryConnect::Always)
                .DataContentFlag,
            kContentScanned);
}

TEST_F(MachineDetailsTest, ADescriptionIsAskedForEvenOfARedMachine) {
  platform_->lab->ResetCounts();
  const MachineDetails d = Collect("OFFLINE01", kContentDescription | kContentScanned);
  EXPECT_TRUE(d.Disconnected());
  EXPECT_EQ(d.Description, "");
  EXPECT_EQ(platform_->lab->Counts("OFFLINE01")[Facility::Registry], 2u) << "a second attempt";
}

TEST_F(MachineDetailsTest, StagesAreReportedBeforeTheSlowSteps) {
  struct Case {
    std::uint32_t mask;
    std::vector<DetailStage> stages;
  };
  const Case cases[] = {
      {kContentAllDetails,
       {DetailStage::ExtraInformation, DetailStage::WmiInformation, DetailStage::InstalledApps}},
      {kContentIPAddress | kContentMonitorType, {DetailStage::ExtraInformation}},
      {kContentScanned, {}},
  };
  for (const Case& c : cases) {
    std::vector<DetailStage> stages;
    CollectMachineDetails(*platform_, "XP01", c.mask, RegistryConnect::WhenDetailsAsked,
                          [&](DetailStage stage) { stages.push_back(stage); });
    EXPECT_EQ(stages, c.stages) << c.mask;
  }
}

TEST_F(MachineDetailsTest, CurrentVersionValuesAreConverted) {
  const std::string key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  SetValue("XP01", key, "ProductId", Sz("55274-640-1011873-23081"));
  SetValue("XP01", key, "CSDVersion", Sz("Service Pack 2"));
  SetValue("XP01", key, "InstallDate", Dword(0x80000000u));
  const MachineDetails d = Collect("XP01", kAllWithoutWmi);
  EXPECT_EQ(d.ProductID, "55274-640-1011873-23081");
  EXPECT_EQ(d.ServicePack, "Service Pack 2");
  ASSERT_TRUE(d.InstallDate.has_value());
  EXPECT_EQ(tables::FormatDateTime(*d.InstallDate), "2038-01-19 03:14:08")
      << "a DWORD of seconds past 2038 stays after 1970";

  for (const char* text : {"0", "n/a"}) {
    SetValue("XP01", key, "CurrentBuildNumber", Sz(text));
    EXPECT_FALSE(Collect("XP01", kContentBuildNumber).BuildNumber.has_value()) << text;
  }
}

TEST_F(MachineDetailsTest, ProcessorsAreListedInRegistryOrder) {
  const std::string key = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\";
  SetValue("XP01", key + "0", "~MHz", Dword(2793));
  SetValue("XP01", key + "0", "ProcessorNameString", Sz("  Intel(R) Pentium(R) 4 CPU 2.80GHz"));
  SetValue("XP01", key + "0", "VendorIdentifier", Sz("GenuineIntel"));
  SetValue("XP01", key + "0", "Identifier", Sz("x86 Family 15 Model 2 Stepping 9"));
  SetValue("XP01", key + "1", "~MHz", Dword(1866));
  EXPECT_EQ(Collect("XP01", kContentProcessor).Processor,
            "~MHz: 2800 Intel(R) Pentium(R) 4 CPU 2.80GHz (GenuineIntel), x86 Family 15 Model 2 "
            "Stepping 9, ~MHz: 1875  (), ");
}

TEST_F(MachineDetailsTest, InstalledAppsLeaveOutEntriesWithoutADisplayName) {
  const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  SetValue("XP01", key + "Blank", "DisplayName", Sz("   "));
  SetValue("XP01", key + "NoName", "DisplayVersion", Sz("1.0"));
  SetValue("XP01", key + "Notepad++", "DisplayName", Sz(" Notepad++ "));
  SetValue("XP01", key + "Viewer", "DisplayName", Sz("Viewer"));
  SetValue("XP01", key + "Viewer", "DisplayVersion", Sz(""));
  EXPECT_EQ(Collect("XP01", kContentInstalledApps).InstalledApps,
            "Contoso Ledger 4.2 (4.2.1)\r\nNotepad++\r\nViewer ()\r\n");
}

TEST_F(MachineDetailsTest, OsTypeFollowsPcmciaAndTheProductType) {
  EXPECT_EQ(Collect("XP01", kContentOSType).OSType, "Laptop");  // Pcmcia starts at boot
  EXPECT_EQ(Collect("VISTA01", kContentOSType).OSType, "Workstation");
  SetValue("VISTA01", "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", "ProductType",
           Sz("ServerNT"));
  EXPECT_EQ(Collect("VISTA01", kContentOSType).OSType, "Server");
  DeleteKey("VISTA01", "SYSTEM\\CurrentControlSet\\Services\\Pcmcia");
  EXPECT_EQ(Collect("VISTA01", kContentOSType).OSType, "") << "no Pcmcia service: no type";
}

TEST_F(MachineDetailsTest, CurrentUsersLeaveOutTheHiddenAccountsInAnyCase) {
  // A domain account "itsadm" logged on to XP01 instead of jsmith.
  Load({{"\"accounts\": [", R"("accounts": [{ "name": "itsadm", "rid": 1300, "type": "user" },)"},
        {R"("interactiveUser": "CORP\\jsmith")", R"("interactiveUser": "CORP\\itsadm")"}});
  EXPECT_EQ(Collect("XP01", kContentCurrentUsers).CurrentUsers, "");
  EXPECT_EQ(Collect("W2K01", kContentCurrentUsers).CurrentUsers, "jsmith");
}

}  // namespace
}  // namespace lw::discovery
