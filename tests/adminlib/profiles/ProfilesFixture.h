#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adminlib/LastError.h"
#include "tests/adminlib/LabPlatformFixture.h"

namespace lw::adminlib::test {

inline constexpr const char* kJsmithSid = "S-1-5-21-1111111111-2222222222-3333333333-1104";
inline constexpr const char* kMbrownSid = "S-1-5-21-1111111111-2222222222-3333333333-1105";
inline constexpr const char* kAdministratorSid = "S-1-5-21-1111111111-2222222222-3333333333-500";

inline constexpr const char* kVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
inline constexpr const char* kWinlogonKey =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
inline constexpr const char* kLogonUiKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication\\LogonUI";
inline constexpr const char* kProfileListKey =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
inline constexpr const char* kShellFoldersKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

/// The fixture lab with helpers that change a machine's registry in memory (the lab never writes
/// its hives back), and a check that every test leaves no registry handle open.
class ProfilesFixture : public LabPlatformFixture {
 protected:
  void TearDown() override { EXPECT_EQ(registry_->OpenHandles(), 0u) << "a registry key leaked"; }

  void SetValue(const std::string& machine, const std::string& key, const std::string& name,
                const platform::RegData& data) {
    WithKey(machine, key, true,
            [&](platform::HKey opened) { ASSERT_EQ(registry_->SetValue(opened, name, data), 0u); });
  }

  void SetText(const std::string& machine, const std::string& key, const std::string& name,
               const std::string& text, platform::RegType type = platform::RegType::Sz) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    SetValue(machine, key, name, {type, bytes});
  }

  void DeleteValue(const std::string& machine, const std::string& key, const std::string& name) {
    WithKey(machine, key, false,
            [&](platform::HKey opened) { ASSERT_EQ(registry_->DeleteValue(opened, name), 0u); });
  }

  /// Deletes the key of HKEY_LOCAL_MACHINE with all its subkeys.
  void DeleteKeyTree(const std::string& machine, const std::string& key) {
    platform::HKey root = platform::kNoKey;
    ASSERT_EQ(registry_->ConnectRegistry(machine, platform::kHKeyLocalMachine, &root), 0u);
    std::vector<std::string> subKeys;
    platform::HKey opened = platform::kNoKey;
    if (registry_->OpenKey(root, key, platform::kKeyRead, &opened) == 0) {
      registry_->EnumKeys(opened, &subKeys);
      registry_->CloseKey(opened);
    }
    registry_->CloseKey(root);
    for (const std::string& sub : subKeys)
      DeleteKeyTree(machine, key + "\\" + sub);
    ASSERT_EQ(registry_->ConnectRegistry(machine, platform::kHKeyLocalMachine, &root), 0u);
    EXPECT_EQ(registry_->DeleteKey(root, key), 0u) << key;
    registry_->CloseKey(root);
  }

  /// Puts a copy of a hive file of the fixture at `windowsPath` ("C:\...") of `machine`.
  void CopyHive(const std::string& fromMachine, const std::string& fromPath,
                const std::string& machine, const std::string& toPath) {
    const auto source = lab_->folder() / fromMachine / fromPath;
    const auto target = lab_->folder() / machine / toPath;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(source, target);
  }

  /// Marks the last-error record so a test can tell that nothing was recorded.
  static void MarkLastError() { SetLastErrorText("untouched", false, 1); }

 private:
  template <typename Use>
  void WithKey(const std::string& machine, const std::string& key, bool create, Use use) {
    platform::HKey root = platform::kNoKey;
    ASSERT_EQ(registry_->ConnectRegistry(machine, platform::kHKeyLocalMachine, &root), 0u);
    platform::HKey opened = platform::kNoKey;
    const platform::WinError error =
        create ? registry_->CreateKey(root, key, platform::kKeyAllAccess, nullptr, &opened, nullptr)
               : registry_->OpenKey(root, key, platform::kKeyAllAccess, &opened);
    if (error == 0) {
      use(opened);
      registry_->CloseKey(opened);
    }
    registry_->CloseKey(root);
    ASSERT_EQ(error, 0u) << machine << "\\" << key;
  }
};

}  // namespace lw::adminlib::test
