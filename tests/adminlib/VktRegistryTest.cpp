#include "adminlib/VktRegistry.h"

#include <gtest/gtest.h>

#include "adminlib/LastError.h"
#include "tests/adminlib/LabPlatformFixture.h"

namespace lw::adminlib::test {
namespace {

using platform::RegData;
using platform::RegType;

constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

RegData Data(RegType type, std::vector<std::uint8_t> bytes) {
  return {type, std::move(bytes)};
}
RegData Text(RegType type, const std::string& text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return {type, bytes};
}

class VktRegistryTest : public LabPlatformFixture {
 protected:
  /// Values of every type under HKLM\SOFTWARE\Linkwright Test of `machine`.
  void SeedValues(const std::string& machine) {
    platform::HKey root = platform::kNoKey;
    ASSERT_EQ(registry_->ConnectRegistry(machine, platform::kHKeyLocalMachine, &root), 0u);
    platform::HKey key = platform::kNoKey;
    ASSERT_EQ(registry_->CreateKey(root, "SOFTWARE\\Linkwright Test\\Sub\\Deeper",
                                   platform::kKeyAllAccess, nullptr, &key, nullptr),
              0u);
    registry_->CloseKey(key);
    ASSERT_EQ(registry_->OpenKey(root, "SOFTWARE\\Linkwright Test", platform::kKeyAllAccess, &key),
              0u);
    registry_->SetValue(key, "Empty", Data(RegType::Sz, {}));
    registry_->SetValue(key, "EmptyNul", Data(RegType::Sz, {0}));
    registry_->SetValue(key, "Name", Text(RegType::Sz, "Accounting"));
    registry_->SetValue(key, "Path", Data(RegType::ExpandSz, {'%', 'W', '%', 0, 'x', 0}));
    registry_->SetValue(key, "Count", Data(RegType::Dword, {0xFE, 0xFF, 0xFF, 0xFF}));
    registry_->SetValue(key, "Blob", Data(RegType::Binary, {1, 2, 3}));
    registry_->SetValue(key, "Big", Data(RegType::Qword, {1, 0, 0, 0, 0, 0, 0, 0}));
    registry_->CloseKey(key);
    registry_->CloseKey(root);
  }
};

TEST_F(VktRegistryTest, LocalNamesNeedNoConnection) {
  for (const char* name : {"", "\\\\", "ADMINPC", "\\\\adminpc"}) {
    TVktRegistry registry(platform_, platform::kKeyRead);
    registry.SetRootKey(platform::kHKeyLocalMachine);
    EXPECT_TRUE(registry.Connect(name)) << name;
    EXPECT_EQ(registry.RootKey(), platform::kHKeyLocalMachine) << name;
  }
  EXPECT_EQ(lab_->Counts("ADMINPC")[platform::lab::Facility::Registry], 0u);
}

TEST_F(VktRegistryTest, ConnectedRootReadsTheRemoteMachineAndIsReleased) {
  {
    TVktRegistry registry(platform_, platform::kKeyRead);
    registry.SetRootKey(platform::kHKeyLocalMachine);
    ASSERT_TRUE(registry.Connect("\\\\XP01"));
    EXPECT_FALSE(platform::IsPredefinedKey(registry.RootKey()));
    ASSERT_TRUE(registry.OpenKeyReadOnly(kCurrentVersion));
    EXPECT_EQ(registry.ReadString("ProductName"), "Microsoft Windows XP");

    registry.Disconnect();
    EXPECT_EQ(registry.RootKey(), platform::kNoKey);
    EXPECT_EQ(registry.CurrentKey(), platform::kNoKey);
    EXPECT_EQ(registry_->OpenHandles(), 0u);

    // An object that goes without Disconnect leaves no connection behind either.
    registry.SetRootKey(platform::kHKeyLocalMachine);
    ASSERT_TRUE(registry.Connect("\\\\XP01"));
    ASSERT_TRUE(registry.OpenKey(kCurrentVersion, false));
  }
  EXPECT_EQ(registry_->OpenHandles(), 0u);
}

TEST_F(VktRegistryTest, FailedConnectionRecordsTheWindowsError) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"\\\\OFFLINE01", 53},  // does not answer
      {"\\\\XP02", 53},       // remote registry service stopped
      {"\\\\LOCKED01", 5},    // we are no administrator there
      {"\\\\NOSUCH", 53},
  };
  for (const auto& [machine, code] : cases) {
    TVktRegistry registry(platform_, platform::kKeyRead);
    registry.SetRootKey(platform::kHKeyLocalMachine);
    EXPECT_FALSE(registry.Connect(machine)) << machine;
    EXPECT_EQ(GetLastErrorCode(), code) << machine;
    EXPECT_EQ(GetLastErrorText(), platform::WindowsErrorText(code)) << machine;
    EXPECT_EQ(registry.RootKey(), platform::kHKeyLocalMachine);
  }
}

TEST_F(VktRegistryTest, ReadStringExAcceptsOnlyStringTypes) {
  SeedValues("XP01");
  TVktRegistry registry(platform_, platform::kKeyRead);
  registry.SetRootKey(platform::kHKeyLocalMachine);
  ASSERT_TRUE(registry.Connect("\\\\XP01"));
  ASSERT_TRUE(registry.OpenKeyReadOnly("SOFTWARE\\Linkwright Test"));

  struct Case {
    const char* name;
    bool result;
    const char* value;
  };
  for (const Case& c : {Case{"Empty", true, ""}, Case{"EmptyNul", true, ""},
                        Case{"Name", true, "Accounting"}, Case{"Path", true, "%W%"}}) {
    SetLastErrorText("untouched");
    std::string value = "stale";
    EXPECT_EQ(registry.ReadStringEx(c.name, value), c.result) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
    EXPECT_EQ(GetLastErrorText(), "untouched") << c.name;
  }

  std::string value = "stale";
  EXPECT_FALSE(registry.ReadStringEx("Missing", value));
  EXPECT_EQ(value, "");
  EXPECT_EQ(GetLastErrorText(), "untouched");

  EXPECT_FALSE(registry.ReadStringEx("Count", value));
  EXPECT_EQ(GetLastErrorText(),
            "ReadStringEX Error: The data must be [rdString, rdExpandString] in "
            "\"SOFTWARE\\Linkwright Test\\Count\"");
  EXPECT_EQ(GetLastErrorCode(), 0xE0020001u);
}

TEST_F(VktRegistryTest, ReadIntegerExAcceptsOnlyDwords) {
  SeedValues("XP01");
  TVktRegistry registry(platform_, platform::kKeyRead);
  registry.SetRootKey(platform::kHKeyLocalMachine);
  ASSERT_TRUE(registry.Connect("\\\\XP01"));
  ASSERT_TRUE(registry.OpenKeyReadOnly("\\SOFTWARE\\Linkwright Test"));

  std::int32_t value = 7;
  EXPECT_TRUE(registry.ReadIntegerEx("Count", value));
  EXPECT_EQ(value, -2);

  SetLastErrorText("untouched");
  EXPECT_FALSE(registry.ReadIntegerEx("Missing", value));
  EXPECT_EQ(GetLastErrorText(), "untouched");

  for (const char* name : {"Name", "Blob", "Big"}) {
    EXPECT_FALSE(registry.ReadIntegerEx(name, value)) << name;
    EXPECT_EQ(GetLastErrorText(),
              "ReadIntegerEX Error: The data must be [rdInteger] in "
              "\"SOFTWARE\\Linkwright Test\\" +
                  std::string(name) + "\"");
  }
}

TEST_F(VktRegistryTest, KeysOpenRelativeToTheCurrentKeyOrFromTheRoot) {
  SeedValues("XP01");
  TVktRegistry registry(platform_, platform::kKeyRead);
  registry.SetRootKey(platform::kHKeyLocalMachine);
  ASSERT_TRUE(registry.Connect("\\\\XP01"));

  struct Step {
    const char* key;
    bool opens;
    const char* path;
  };
  const Step steps[] = {
      {"SOFTWARE", true, "SOFTWARE"},
      {"Linkwright Test", true, "SOFTWARE\\Linkwright Test"},
      {"Sub\\Deeper", true, "SOFTWARE\\Linkwright Test\\Sub\\Deeper"},
      {"Missing", false, "SOFTWARE\\Linkwright Test\\Sub\\Deeper"},
      {"\\SOFTWARE\\Microsoft", true, "SOFTWARE\\Microsoft"},
      {"\\Linkwright Test", false, "SOFTWARE\\Microsoft"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(registry.OpenKey(step.key, false), step.opens) << step.key;
    EXPECT_EQ(registry.CurrentPath(), step.path) << step.key;
  }
  EXPECT_EQ(registry_->OpenHandles(), 2u);  // the connection and one current key
  registry.CloseKey();
  EXPECT_EQ(registry.CurrentPath(), "");
  EXPECT_EQ(registry_->OpenHandles(), 1u);

  // The secured variant answers the Windows code and follows the same rules.
  EXPECT_EQ(registry.OpenKeyWithSecurity("SOFTWARE\\Linkwright Test", false, nullptr), 0u);
  EXPECT_EQ(registry.OpenKeyWithSecurity("Nothing", false, nullptr), platform::kErrorFileNotFound);
  EXPECT_EQ(registry.CurrentPath(), "SOFTWARE\\Linkwright Test");
  platform::SecurityAttributes security;
  // The current key was opened for reading: no subkey can be created through it.
  EXPECT_EQ(registry.OpenKeyWithSecurity("Probe\\Child", true, &security),
            platform::kErrorAccessDenied);
  registry.SetAccess(platform::kKeyReadWrite);
  EXPECT_EQ(registry.OpenKeyWithSecurity("\\SOFTWARE\\Linkwright Test", false, nullptr), 0u);
  EXPECT_EQ(registry.OpenKeyWithSecurity("Probe\\Child", true, &security), 0u);
  EXPECT_EQ(registry.CurrentPath(), "SOFTWARE\\Linkwright Test\\Probe\\Child");
  EXPECT_TRUE(registry.KeyExists("\\SOFTWARE\\Linkwright Test\\Probe"));
}

TEST_F(VktRegistryTest, BaseReadsThrowOnWrongTypesAndReportSizes) {
  SeedValues("XP01");
  TVktRegistry registry(platform_);
  registry.SetRootKey(platform::kHKeyLocalMachine);
  ASSERT_TRUE(registry.Connect("\\\\XP01"));
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Linkwright Test", false));

  EXPECT_EQ(registry.GetDataSize("Name"), 11);
  EXPECT_EQ(registry.GetDataSize("EmptyNul"), 1);
  EXPECT_EQ(registry.GetDataSize("Missing"), -1);
  EXPECT_EQ(registry.GetDataType("Path"), RegDataType::ExpandString);
  EXPECT_EQ(registry.GetDataType("Big"), RegDataType::Unknown);
  EXPECT_TRUE(registry.ValueExists("Blob"));
  EXPECT_FALSE(registry.ValueExists("Missing"));

  EXPECT_EQ(registry.ReadString("Name"), "Accounting");
  EXPECT_EQ(registry.ReadString("Missing"), "");
  EXPECT_EQ(registry.ReadInteger("Count"), -2);
  std::uint8_t buffer[8] = {};
  EXPECT_EQ(registry.ReadBinaryData("Blob", buffer), 3);
  EXPECT_EQ(buffer[2], 3);
  EXPECT_EQ(registry.ReadBinaryData("Missing", buffer), 0);

  auto message = [&](auto read) -> std::string {
    try {
      read();
    } catch (const ERegistryException& e) {
      return e.what();
    }
    return "no exception";
  };
  EXPECT_EQ(message([&] { registry.ReadString("Count"); }), "Invalid data type for 'Count'");
  EXPECT_EQ(message([&] { registry.ReadInteger("Blob"); }), "Invalid data type for 'Blob'");
  EXPECT_EQ(message([&] { registry.ReadInteger("Name"); }), "Failed to get data for 'Name'");
  EXPECT_EQ(message([&] { registry.ReadInteger("Missing"); }), "Failed to get data for 'Missing'");
  EXPECT_EQ(message([&] { registry.ReadBinaryData("Name", buffer); }),
            "Invalid data type for 'Name'");
  EXPECT_EQ(message([&] { registry.ReadBinaryData("Big", std::span(buffer, 4)); }),
            "Invalid data type for 'Big'");
}

TEST_F(VktRegistryTest, KeyNamesAndRecursiveDelete) {
  SeedValues("XP01");
  TVktRegistry registry(platform_);
  registry.SetRootKey(platform::kHKeyLocalMachine);
  ASSERT_TRUE(registry.Connect("\\\\XP01"));
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Linkwright Test", false));
  EXPECT_EQ(registry.GetKeyNames(), std::vector<std::string>{"Sub"});
  EXPECT_EQ(registry.GetValueNames().size(), 7u);

  ASSERT_TRUE(registry.OpenKey("\\SOFTWARE", false));
  EXPECT_TRUE(registry.DeleteKey("Linkwright Test"));
  EXPECT_FALSE(registry.KeyExists("Linkwright Test"));
  EXPECT_TRUE(registry.KeyExists("Microsoft"));
  EXPECT_EQ(registry.CurrentPath(), "SOFTWARE");
}

}  // namespace
}  // namespace lw::adminlib::test
