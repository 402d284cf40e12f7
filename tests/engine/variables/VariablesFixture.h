#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "adminlib/LastError.h"
#include "adminlib/Profiles.h"
#include "tests/adminlib/profiles/ProfilesFixture.h"

namespace lw::engine::test {

using adminlib::test::kAdministratorSid;
using adminlib::test::kJsmithSid;
using adminlib::test::kMbrownSid;
using adminlib::test::kShellFoldersKey;

/// The lab's registry that throws while reading one value name: a failure of a lookup itself,
/// as opposed to a value that is merely missing.
class FaultyRegistry : public adminlib::test::HandleCountingRegistry {
 public:
  using HandleCountingRegistry::HandleCountingRegistry;
  std::string failingValue;

  platform::WinError QueryValue(platform::HKey key, std::string_view name,
                                platform::RegData* data) override {
    if (!failingValue.empty() && name == failingValue) throw std::runtime_error("lookup broke");
    return HandleCountingRegistry::QueryValue(key, name, data);
  }
};

/// The fixture lab (run from ADMINPC) with helpers for user hives and a registry that can fail.
class VariablesFixture : public adminlib::test::ProfilesFixture {
 protected:
  void SetUp() override {
    ProfilesFixture::SetUp();
    faulty_ = std::make_shared<FaultyRegistry>(lab_->CreateRegistry());
    registry_ = faulty_;
    platform_.registry = faulty_;
  }

  /// Sets a text value below HKEY_USERS\`sid` of a loaded hive of the machine.
  void SetUserText(const std::string& machine, const std::string& sid, const std::string& key,
                   const std::string& name, const std::string& text) {
    platform::HKey root = platform::kNoKey;
    ASSERT_EQ(registry_->ConnectRegistry(machine, platform::kHKeyUsers, &root), 0u);
    platform::HKey opened = platform::kNoKey;
    const auto error = registry_->CreateKey(root, sid + "\\" + key, platform::kKeyAllAccess,
                                            nullptr, &opened, nullptr);
    if (error == 0) {
      std::vector<std::uint8_t> bytes(text.begin(), text.end());
      bytes.push_back(0);
      EXPECT_EQ(registry_->SetValue(opened, name, {platform::RegType::Sz, bytes}), 0u);
      registry_->CloseKey(opened);
    }
    registry_->CloseKey(root);
    ASSERT_EQ(error, 0u) << machine << " " << sid << "\\" << key;
  }

  /// Mounts mbrown's hive at VISTA01, as a worker does when nobody is logged on there.
  void MountMbrown() {
    ASSERT_TRUE(
        adminlib::LoadUserHive(platform_, "VISTA01", "C:\\Users\\mbrown\\NTUSER.DAT", kMbrownSid))
        << adminlib::GetLastErrorText();
    mounted_ = true;
  }

  void TearDown() override {
    if (mounted_) {
      EXPECT_TRUE(adminlib::UnloadUserHive(platform_, "VISTA01", kMbrownSid));
    }
    ProfilesFixture::TearDown();
  }

  std::shared_ptr<FaultyRegistry> faulty_;
  bool mounted_ = false;
};

}  // namespace lw::engine::test
