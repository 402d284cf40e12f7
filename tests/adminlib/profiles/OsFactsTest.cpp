#include "adminlib/OsFacts.h"

#include <gtest/gtest.h>

#include "tables/DateTime.h"
#include "tests/adminlib/profiles/ProfilesFixture.h"

namespace lw::adminlib::test {
namespace {

using platform::OsVersionInfo;
using platform::RegType;
using PlatformId = OsVersionInfo::PlatformId;

class OsFactsTest : public ProfilesFixture {};

TEST_F(OsFactsTest, CurrentVersionTextGivesTheKind) {
  const std::pair<const char*, OsKind> cases[] = {
      {"5.1", OsKind::WindowsXP},
      {"5.2", OsKind::Windows2003},
      {"6.0", OsKind::WindowsVista},
      {"6.1", OsKind::WindowsVista},
      {"4.0", OsKind::WindowsNT4},
      {"5.3", OsKind::Unknown},
      {"5.0", OsKind::Windows2000},
      {"3.51", OsKind::WindowsNT3},
      {"6.1.7600", OsKind::WindowsVista},
      {"10.0", OsKind::Unknown},
      {"5", OsKind::Unknown},
      {"", OsKind::Unknown},
      {"five.one", OsKind::Unknown},
      {"5.x", OsKind::Windows2000},
      {" 5.1", OsKind::Unknown},
      {"x.0", OsKind::Unknown},
  };
  for (const auto& [text, expected] : cases) {
    SetText("XP01", kVersionKey, "CurrentVersion", text);
    OsKind kind = OsKind::WindowsMe;
    EXPECT_TRUE(GetRemoteOSKind(platform_, "\\\\XP01", kind)) << text;
    EXPECT_EQ(kind, expected) << text;
    EXPECT_EQ(OsKindOfCurrentVersion(text), expected) << text;
  }
}

TEST_F(OsFactsTest, UnreadableVersionIsUnknownAndNoFamilyMatches) {
  SetValue("XP01", kVersionKey, "CurrentVersion", {RegType::Dword, {1, 5, 0, 0}});
  OsKind kind = OsKind::WindowsMe;
  EXPECT_TRUE(GetRemoteOSKind(platform_, "XP01", kind));
  EXPECT_EQ(kind, OsKind::Unknown);
  EXPECT_FALSE(IsWindowsNT4(platform_, "XP01"));
  EXPECT_FALSE(IsWindows2000(platform_, "XP01"));
  EXPECT_FALSE(IsWindowsXP(platform_, "XP01"));
  EXPECT_FALSE(IsWindows2003(platform_, "XP01"));
  EXPECT_FALSE(IsWindowsVista(platform_, "XP01"));

  DeleteValue("XP01", kVersionKey, "CurrentVersion");
  EXPECT_TRUE(GetRemoteOSKind(platform_, "XP01", kind));
  EXPECT_EQ(kind, OsKind::Unknown);
}

TEST_F(OsFactsTest, MachineThatCannotBeAskedHasNoKind) {
  OsKind kind = OsKind::WindowsXP;
  EXPECT_FALSE(GetRemoteOSKind(platform_, "OFFLINE01", kind));
  EXPECT_EQ(kind, OsKind::Unknown);
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorBadNetPath);
  EXPECT_FALSE(IsWindowsXP(platform_, "OFFLINE01"));

  DeleteKeyTree("XP01", kVersionKey);
  kind = OsKind::WindowsXP;
  EXPECT_FALSE(GetRemoteOSKind(platform_, "XP01", kind));
  EXPECT_EQ(kind, OsKind::Unknown);
}

TEST_F(OsFactsTest, FamilyTestsAndBitnessOfTheFixtureMachines) {
  struct Case {
    const char* machine;
    OsKind kind;
    bool is64Bit;
  };
  for (const Case& c :
       {Case{"XP01", OsKind::WindowsXP, false}, Case{"VISTA01", OsKind::WindowsVista, true},
        Case{"NT4SRV", OsKind::WindowsNT4, false}, Case{"W2K01", OsKind::Windows2000, false},
        Case{"", OsKind::WindowsXP, false}}) {
    OsKind kind = OsKind::Unknown;
    ASSERT_TRUE(GetRemoteOSKind(platform_, c.machine, kind)) << c.machine;
    EXPECT_EQ(kind, c.kind) << c.machine;
    EXPECT_EQ(IsWindowsNT4(platform_, c.machine), c.kind == OsKind::WindowsNT4) << c.machine;
    EXPECT_EQ(IsWindows2000(platform_, c.machine), c.kind == OsKind::Windows2000) << c.machine;
    bool is64Bit = true;
    EXPECT_EQ(IsWindowsXP(platform_, c.machine, &is64Bit), c.kind == OsKind::WindowsXP);
    EXPECT_EQ(is64Bit, c.kind == OsKind::WindowsXP && c.is64Bit) << c.machine;
    is64Bit = true;
    EXPECT_FALSE(IsWindows2003(platform_, c.machine, &is64Bit));
    EXPECT_FALSE(is64Bit) << "a family that does not match tells no bitness";
    EXPECT_EQ(IsWindowsVista(platform_, c.machine, &is64Bit), c.kind == OsKind::WindowsVista);
    EXPECT_EQ(is64Bit, c.kind == OsKind::WindowsVista && c.is64Bit) << c.machine;
  }
}

TEST_F(OsFactsTest, RootVariantsWorkOnAConnectionTheCallerKeeps) {
  platform::HKey root = platform::kNoKey;
  ASSERT_EQ(registry_->ConnectRegistry("\\\\VISTA01", platform::kHKeyLocalMachine, &root), 0u);
  bool is64Bit = false;
  EXPECT_TRUE(IsWindowsVista(platform_, root, &is64Bit));
  EXPECT_TRUE(is64Bit);
  EXPECT_TRUE(Is64BitWindows(platform_, root));
  OsKind kind = OsKind::Unknown;
  EXPECT_TRUE(GetOSKindFromRoot(platform_, root, kind));
  EXPECT_EQ(kind, OsKind::WindowsVista);
  EXPECT_EQ(registry_->OpenHandles(), 1u) << "only the caller's own connection is left";
  registry_->CloseKey(root);

  EXPECT_FALSE(Is64BitWindows(platform_, platform::kHKeyLocalMachine));
}

TEST_F(OsFactsTest, LocalKindFromTheReportedVersion) {
  EXPECT_EQ(GetLocalOSKind(platform_), OsKind::WindowsXP);  // ADMINPC runs 5.1

  struct Case {
    PlatformId platform;
    std::uint32_t major, minor;
    OsKind kind;
  };
  for (const Case& c : {
           Case{PlatformId::Win32s, 3, 10, OsKind::Windows32s},
           Case{PlatformId::Windows9x, 4, 0, OsKind::Windows95},
           Case{PlatformId::Windows9x, 4, 9, OsKind::Windows95},
           Case{PlatformId::Windows9x, 4, 10, OsKind::Windows98},
           Case{PlatformId::Windows9x, 4, 89, OsKind::Windows98},
           Case{PlatformId::Windows9x, 4, 90, OsKind::WindowsMe},
           Case{PlatformId::Windows9x, 4, 99, OsKind::WindowsMe},
           Case{PlatformId::Windows9x, 4, 100, OsKind::Unknown},
           Case{PlatformId::Windows9x, 5, 0, OsKind::Unknown},
           Case{PlatformId::WindowsNT, 3, 51, OsKind::WindowsNT3},
           Case{PlatformId::WindowsNT, 4, 0, OsKind::WindowsNT4},
           Case{PlatformId::WindowsNT, 5, 0, OsKind::Windows2000},
           Case{PlatformId::WindowsNT, 5, 1, OsKind::WindowsXP},
           Case{PlatformId::WindowsNT, 5, 2, OsKind::Windows2003},
           Case{PlatformId::WindowsNT, 5, 3, OsKind::Unknown},
           Case{PlatformId::WindowsNT, 6, 1, OsKind::WindowsVista},
           Case{PlatformId::WindowsNT, 10, 0, OsKind::Unknown},
       }) {
    const OsVersionInfo version{c.platform, c.major, c.minor, 0};
    EXPECT_EQ(OsKindOfVersion(version), c.kind) << c.major << "." << c.minor;
  }
}

TEST_F(OsFactsTest, KindNames) {
  const char* const names[] = {"Unknown Operating System",
                               "Windows 32s",
                               "Windows NT3",
                               "Windows NT4",
                               "Windows 2000",
                               "Windows 95",
                               "Windows 98",
                               "Windows Me",
                               "Windows XP",
                               "Windows 2003",
                               "Windows Vista"};
  for (std::uint8_t code = 0; code < 11; ++code) {
    EXPECT_STREQ(OsKindName(static_cast<OsKind>(code)), names[code]);
  }
  EXPECT_STREQ(OsKindName(static_cast<OsKind>(11)), "Unknown Operating System");
}

TEST_F(OsFactsTest, MachineType) {
  std::string text = "stale";
  EXPECT_TRUE(GetMachineType(platform_, "XP01", text));  // Pcmcia starts at boot
  EXPECT_EQ(text, "Laptop");
  EXPECT_TRUE(GetMachineType(platform_, "\\\\VISTA01", text));
  EXPECT_EQ(text, "Workstation");
  EXPECT_TRUE(GetMachineType(platform_, "NT4SRV", text));  // ProductType ServerNT
  EXPECT_EQ(text, "Server");
  EXPECT_TRUE(GetMachineType(platform_, "", text));  // ADMINPC
  EXPECT_EQ(text, "Workstation");

  const char* const productKey = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
  SetText("VISTA01", productKey, "ProductType", "winnt");
  EXPECT_TRUE(GetMachineType(platform_, "VISTA01", text));
  EXPECT_EQ(text, "Workstation");
  SetText("VISTA01", productKey, "ProductType", "LanmanNT");
  EXPECT_TRUE(GetMachineType(platform_, "VISTA01", text));
  EXPECT_EQ(text, "Server");

  DeleteValue("VISTA01", productKey, "ProductType");
  EXPECT_FALSE(GetMachineType(platform_, "VISTA01", text));
  EXPECT_EQ(text, "");

  // Without the Pcmcia service key nothing is told, whatever the product type says.
  DeleteKeyTree("NT4SRV", "SYSTEM\\CurrentControlSet\\Services\\Pcmcia");
  EXPECT_FALSE(GetMachineType(platform_, "NT4SRV", text));
  EXPECT_EQ(text, "");

  EXPECT_FALSE(GetMachineType(platform_, "OFFLINE01", text));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorBadNetPath);
}

TEST_F(OsFactsTest, MemoryFromTheLastRangeRoundsHalfToEven) {
  const auto list = [](std::uint32_t length) {
    std::vector<std::uint8_t> bytes = {1, 0, 0, 0, 0, 0, 0, 0};
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<std::uint8_t>(length >> shift));
    return bytes;
  };
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {0x1FEF0000, 527},  // 510.9375 + 16.5
      {0x20000000, 528},  // 528.5 goes to the even neighbour
      {0x1FF00000, 528},  // 527.5 as well
      {0x1FF80000, 528},  // 528.0
      {0x00100000, 18},   // 17.5
      {0xFFFFFFFF, 4112},
  };
  for (const auto& [length, megabytes] : cases) {
    EXPECT_EQ(PhysicalMemoryMBOfResourceList(list(length)), megabytes) << std::hex << length;
  }
  EXPECT_EQ(PhysicalMemoryMBOfResourceList(std::vector<std::uint8_t>{0x20, 0}), 16u);

  const char* const key = "HARDWARE\\RESOURCEMAP\\System Resources\\Physical Memory";
  std::uint32_t megabytes = 0;
  EXPECT_TRUE(GetPhysicalMemoryMB(platform_, "XP01", megabytes));  // ends with 0x1FEF0000
  EXPECT_EQ(megabytes, 527u);
  EXPECT_TRUE(GetPhysicalMemoryMB(platform_, "VISTA01", megabytes));  // ends with 0x20000000
  EXPECT_EQ(megabytes, 528u);
  SetValue("XP01", key, ".Translated", {RegType::ResourceList, list(0x1FF00000)});
  EXPECT_TRUE(GetPhysicalMemoryMB(platform_, "XP01", megabytes));
  EXPECT_EQ(megabytes, 528u);

  megabytes = 7;
  SetValue("XP01", key, ".Translated", {RegType::ResourceList, {}});
  EXPECT_TRUE(GetPhysicalMemoryMB(platform_, "XP01", megabytes));
  EXPECT_EQ(megabytes, 7u) << "an empty list leaves the output as it was";

  DeleteValue("XP01", key, ".Translated");
  EXPECT_FALSE(GetPhysicalMemoryMB(platform_, "XP01", megabytes));
  EXPECT_EQ(megabytes, 7u);

  EXPECT_FALSE(GetPhysicalMemoryMB(platform_, "OFFLINE01", megabytes));
}

TEST(UnixTimeToDateTimeTest, CountsDaysFromTheProgramsEpoch) {
  EXPECT_DOUBLE_EQ(UnixTimeToDateTime(0), 25569.0);
  EXPECT_DOUBLE_EQ(UnixTimeToDateTime(43200), 25569.5);
  EXPECT_EQ(tables::FormatDateTime(UnixTimeToDateTime(1199187000)), "2008-01-01 11:30:00");
  EXPECT_EQ(tables::FormatDateTime(UnixTimeToDateTime(-86400)), "1969-12-31 00:00:00");
}

}  // namespace
}  // namespace lw::adminlib::test
