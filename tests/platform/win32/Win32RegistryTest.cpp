/*
 * Tests the Win32 registry facade and the preferences store built on it, using the current user's
 * hive. The fixture creates a uniquely named key under HKEY_CURRENT_USER in SetUp, hands its
 * handle to each test, and in TearDown closes it and deletes the whole tree, so tests never see
 * each other's keys or values. The tests cover values of each type, key creation and leaf-first
 * deletion, refused handles, connecting to the local machine and loading a saved hive under
 * HKEY_USERS.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/RegistryPreferences.h"
#include "platform/win32/Win32Registry.h"
#include "tests/platform/win32/Win32TestSupport.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::win32 {
namespace {

// Copies the text's bytes only; callers append the terminating zero themselves for the string
// types, so the stored bytes are exactly what is compared.
RegData Text(RegType type, std::string_view text) {
  RegData data{type, {}};
  data.bytes.assign(text.begin(), text.end());
  return data;
}

class Win32RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(registry_.CreateKey(kHKeyCurrentUser, root_, kKeyAllAccess, nullptr, &key_, nullptr),
              kErrorSuccess);
  }
  void TearDown() override {
    // The key handle is closed before its tree is deleted.
    registry_.CloseKey(key_);
    DeleteTree(registry_, kHKeyCurrentUser, root_);
  }

  Win32Registry registry_;
  // A unique name per fixture keeps runs from sharing or removing each other's keys.
  const std::string root_ = "Software\\LinkwrightTest\\" + UniqueName();
  HKey key_ = kNoKey;
};

TEST_F(Win32RegistryTest, ValuesOfEveryTypeComeBackAsWritten) {
  // A DWORD is stored as four little-endian bytes and is compared raw.
  const std::uint8_t dword[] = {0x78, 0x56, 0x34, 0x12};
  // Covers each type once, plus the unnamed default value; an explicit length keeps embedded zeros
  // that a plain literal would cut off, so "one\0two\0\0" stays 9 bytes (3 + 1 + 3 + 1 + 1),
  // ending the list with a second zero.
  const std::vector<std::pair<std::string, RegData>> cases = {
      {"Text", Text(RegType::Sz, std::string("Grüße \xE2\x82\xAC", 11) + '\0')},
      {"Path", Text(RegType::ExpandSz, std::string("%SystemRoot%\\notepad.exe") + '\0')},
      {"Lines", Text(RegType::MultiSz, std::string("one\0two\0\0", 9))},
      {"Number", RegData{RegType::Dword, {dword, dword + 4}}},
      {"Bytes", RegData{RegType::Binary, {0x00, 0xFF, 0x10}}},
      {"", Text(RegType::Sz, std::string("default") + '\0')},
  };
  for (const auto& [name, data] : cases) {
    ASSERT_EQ(registry_.SetValue(key_, name, data), kErrorSuccess) << name;
  }
  for (const auto& [name, data] : cases) {
    RegData read;
    ASSERT_EQ(registry_.QueryValue(key_, name, &read), kErrorSuccess) << name;
    EXPECT_EQ(read.type, data.type) << name;
    EXPECT_EQ(read.bytes, data.bytes) << name;
  }
  std::vector<std::string> names;
  ASSERT_EQ(registry_.EnumValues(key_, &names), kErrorSuccess);
  // Every value written, including the default one, is counted by the enumeration.
  EXPECT_EQ(names.size(), cases.size());

  ASSERT_EQ(registry_.DeleteValue(key_, "Bytes"), kErrorSuccess);
  RegData gone;
  EXPECT_EQ(registry_.QueryValue(key_, "Bytes", &gone), kErrorFileNotFound);
  // Deleting a value a second time fails with the same code as reading the deleted value.
  EXPECT_EQ(registry_.DeleteValue(key_, "Bytes"), kErrorFileNotFound);
}

TEST_F(Win32RegistryTest, KeysAreCreatedEnumeratedAndDeletedLeafFirst) {
  HKey child = kNoKey;
  bool created = false;
  // Both levels are created in one call.
  ASSERT_EQ(registry_.CreateKey(key_, "Parent\\Child", kKeyAllAccess, nullptr, &child, &created),
            kErrorSuccess);
  EXPECT_TRUE(created);
  registry_.CloseKey(child);
  // The same path in different case opens the existing key and reports that nothing was created.
  ASSERT_EQ(registry_.CreateKey(key_, "PARENT\\child", kKeyAllAccess, nullptr, &child, &created),
            kErrorSuccess);
  EXPECT_FALSE(created) << "names are compared ignoring case";
  registry_.CloseKey(child);

  std::vector<std::string> names;
  ASSERT_EQ(registry_.EnumKeys(key_, &names), kErrorSuccess);
  // Only the direct subkey is listed, not Parent\Child.
  EXPECT_EQ(names, std::vector<std::string>{"Parent"});

  // DeleteKey does not remove subkeys, so the leaf has to go first.
  EXPECT_NE(registry_.DeleteKey(key_, "Parent"), kErrorSuccess) << "a key with subkeys stays";
  EXPECT_EQ(registry_.DeleteKey(key_, "Parent\\Child"), kErrorSuccess);
  EXPECT_EQ(registry_.DeleteKey(key_, "Parent"), kErrorSuccess);
  HKey missing = kNoKey;
  EXPECT_EQ(registry_.OpenKey(key_, "Parent", kKeyRead, &missing), kErrorFileNotFound);
  // A failed open leaves the output handle as kNoKey.
  EXPECT_EQ(missing, kNoKey);
}

TEST_F(Win32RegistryTest, UnknownHandlesAreRefused) {
  RegData data;
  // 12345 was never opened, so the call fails and also sets the thread's last error.
  EXPECT_EQ(registry_.QueryValue(12345, "x", &data), kErrorInvalidHandle);
  EXPECT_EQ(GetThreadLastError(), kErrorInvalidHandle);
  EXPECT_EQ(registry_.CloseKey(12345), kErrorInvalidHandle);
  HKey connected = kNoKey;
  EXPECT_EQ(registry_.ConnectRegistry("", kHKeyCurrentUser, &connected), kErrorInvalidHandle)
      << "only HKEY_LOCAL_MACHINE and HKEY_USERS can be connected";
}

TEST_F(Win32RegistryTest, TheLocalMachineConnectsWithOrWithoutBackslashes) {
  for (const char* machine : {"", "\\\\localhost"}) {
    HKey root = kNoKey;
    const WinError result = registry_.ConnectRegistry(machine, kHKeyLocalMachine, &root);
    // A failure with the empty name fails the test, while a failure with \\localhost only skips
    // it.
    if (std::strlen(machine) > 0 && result != kErrorSuccess) {
      GTEST_SKIP() << "Wine has no remote registry service: RegConnectRegistry of \"" << machine
                   << "\" answers " << result;
    }
    ASSERT_EQ(result, kErrorSuccess) << machine;
    HKey software = kNoKey;
    EXPECT_EQ(registry_.OpenKey(root, "Software", kKeyRead, &software), kErrorSuccess);
    registry_.CloseKey(software);
    EXPECT_EQ(registry_.CloseKey(root), kErrorSuccess);
  }
}

TEST_F(Win32RegistryTest, AHiveFileLoadsUnderUsersAndUnloads) {
  // The hive file is this key saved by the system itself.
  ASSERT_EQ(registry_.SetValue(key_, "Marker", Text(RegType::Sz, std::string("hive") + '\0')),
            kErrorSuccess);
  const lw::test::TempDir temp;
  const std::string file = (temp.path() / "NTUSER.DAT").string();
  const WinError saved = SaveCurrentUserKey(root_, file);
  // Without a saved hive file there is nothing to load, so the test skips.
  if (saved != kErrorSuccess) GTEST_SKIP() << "RegSaveKey answers " << saved;

  // Loading a hive on this computer takes the restore and backup privileges; the program itself
  // enables none, as it loads hives on other machines with its credentials' rights there.
  ASSERT_EQ(EnableBackupAndRestorePrivileges(), kErrorSuccess);
  const std::string mount = "LinkwrightTest" + UniqueName();
  const WinError loaded = registry_.LoadKey(kHKeyUsers, mount, file);
  if (loaded == kErrorNotSupported || loaded == 120 /* ERROR_CALL_NOT_IMPLEMENTED */) {
    GTEST_SKIP() << "RegLoadKey is not implemented here: " << loaded;
  }
  ASSERT_EQ(loaded, kErrorSuccess);
  HKey hive = kNoKey;
  ASSERT_EQ(registry_.OpenKey(kHKeyUsers, mount, kKeyRead, &hive), kErrorSuccess);
  RegData marker;
  EXPECT_EQ(registry_.QueryValue(hive, "Marker", &marker), kErrorSuccess);
  EXPECT_EQ(marker.bytes, Text(RegType::Sz, std::string("hive") + '\0').bytes);
  registry_.CloseKey(hive);
  // After unloading, the mount point no longer exists under HKEY_USERS.
  EXPECT_EQ(registry_.UnLoadKey(kHKeyUsers, mount), kErrorSuccess);
  EXPECT_EQ(registry_.OpenKey(kHKeyUsers, mount, kKeyRead, &hive), kErrorFileNotFound);
}

TEST(Win32PreferencesTest, ValuesLiveUnderTheCurrentUser) {
  auto registry = std::make_shared<Win32Registry>();
  // Paths given to the preferences store lie under the current user, as the DeleteTree under
  // HKEY_CURRENT_USER at the end shows.
  RegistryPreferences preferences(registry);
  const std::string root = "Software\\LinkwrightTest\\" + UniqueName();
  const RegData value = Text(RegType::Sz, std::string("1") + '\0');

  RegData read;
  // Before anything is written the key does not exist, so the query reports file-not-found;
  // SetValue then creates the Settings key on its way, as EnumKeys shows below.
  EXPECT_EQ(preferences.QueryValue(root + "\\Settings", "AlwaysPing", &read), kErrorFileNotFound);
  ASSERT_EQ(preferences.SetValue(root + "\\Settings", "AlwaysPing", value), kErrorSuccess);
  ASSERT_EQ(preferences.QueryValue(root + "\\Settings", "AlwaysPing", &read), kErrorSuccess);
  EXPECT_EQ(read.bytes, value.bytes);
  std::vector<std::string> names;
  EXPECT_EQ(preferences.EnumKeys(root, &names), kErrorSuccess);
  EXPECT_EQ(names, std::vector<std::string>{"Settings"});
  EXPECT_EQ(preferences.EnumValues(root + "\\Settings", &names), kErrorSuccess);
  EXPECT_EQ(names, std::vector<std::string>{"AlwaysPing"});
  EXPECT_EQ(preferences.DeleteValue(root + "\\Settings", "AlwaysPing"), kErrorSuccess);
  // Deleting the last value leaves the key itself, which still enumerates, now with no names.
  EXPECT_EQ(preferences.EnumValues(root + "\\Settings", &names), kErrorSuccess);
  EXPECT_TRUE(names.empty());

  // Removes the whole test tree, Settings included.
  DeleteTree(*registry, kHKeyCurrentUser, root);
}

}  // namespace
}  // namespace lw::platform::win32
