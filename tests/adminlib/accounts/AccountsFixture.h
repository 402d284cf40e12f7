#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "adminlib/LastError.h"
#include "adminlib/Rights.h"
#include "tests/adminlib/services/NetworkLabFixture.h"

namespace lw::adminlib::test {

/// The lab's registry that also notes the keys created with a security descriptor, and can be
/// told to refuse deleting the probe key.
class ProbeWatchingRegistry : public HandleCountingRegistry {
 public:
  using HandleCountingRegistry::HandleCountingRegistry;

  bool refuseProbeDelete = false;

  std::vector<std::string> SecuredCreates() {
    std::lock_guard lock(mutex_);
    return securedCreates_;
  }
  std::vector<std::uint8_t> LastDescriptor() {
    std::lock_guard lock(mutex_);
    return lastDescriptor_;
  }

  platform::WinError CreateKey(platform::HKey parent, std::string_view subKey, std::uint32_t access,
                               const platform::SecurityAttributes* security, platform::HKey* result,
                               bool* created) override {
    if (security) {
      std::lock_guard lock(mutex_);
      securedCreates_.emplace_back(subKey);
      lastDescriptor_ = security->selfRelativeDescriptor;
    }
    return HandleCountingRegistry::CreateKey(parent, subKey, access, security, result, created);
  }
  platform::WinError DeleteKey(platform::HKey parent, std::string_view subKey) override {
    if (refuseProbeDelete && subKey == kRightsProbeKey) return platform::kErrorAccessDenied;
    return HandleCountingRegistry::DeleteKey(parent, subKey);
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> securedCreates_;
  std::vector<std::uint8_t> lastDescriptor_;
};

/// The local system with another version, to run the program as if outside the NT family.
class VersionedSystem : public platform::System {
 public:
  VersionedSystem(std::shared_ptr<platform::System> inner, platform::OsVersionInfo version)
      : inner_(std::move(inner)), version_(version) {}
  std::string ComputerName() override { return inner_->ComputerName(); }
  std::string UserName() override { return inner_->UserName(); }
  std::string ExpandEnvironmentStrings(std::string_view text) override {
    return inner_->ExpandEnvironmentStrings(text);
  }
  platform::OsVersionInfo OsVersion() override { return version_; }
  std::vector<std::string> CommandLine() override { return inner_->CommandLine(); }
  std::string ModulePath() override { return inner_->ModulePath(); }
  platform::WinError CreateNamedMutex(std::string_view name,
                                      std::unique_ptr<platform::NamedMutex>* mutex) override {
    return inner_->CreateNamedMutex(name, mutex);
  }

 private:
  std::shared_ptr<platform::System> inner_;
  platform::OsVersionInfo version_;
};

/// The fixture lab with every facility the account and rights operations reach; every test must
/// leave no registry handle open.
class AccountsFixture : public NetworkLabFixture {
 protected:
  void SetUp() override {
    NetworkLabFixture::SetUp();
    WatchRegistry();
  }
  void TearDown() override { EXPECT_EQ(registry_->OpenHandles(), 0u) << "a registry key leaked"; }

  void ChangeMachineAndWatch(const std::string& machine, const std::string& addition) {
    ChangeMachine(machine, addition);
    WatchRegistry();
  }

  /// Runs the program as if on Windows 98.
  void RunOutsideNtFamily() {
    platform::OsVersionInfo version;
    version.platform = platform::OsVersionInfo::PlatformId::Windows9x;
    version.major = 4;
    version.minor = 10;
    platform_.system = std::make_shared<VersionedSystem>(platform_.system, version);
  }

  /// Whether HKEY_LOCAL_MACHINE\`key` of the machine exists.
  bool KeyExists(const std::string& machine, const std::string& key) {
    platform::HKey root = platform::kNoKey;
    EXPECT_EQ(registry_->ConnectRegistry(machine, platform::kHKeyLocalMachine, &root), 0u);
    platform::HKey opened = platform::kNoKey;
    const bool exists = registry_->OpenKey(root, key, platform::kKeyRead, &opened) == 0;
    if (exists) registry_->CloseKey(opened);
    registry_->CloseKey(root);
    return exists;
  }

  std::shared_ptr<ProbeWatchingRegistry> watch_;

 private:
  void WatchRegistry() {
    watch_ = std::make_shared<ProbeWatchingRegistry>(lab_->CreateRegistry());
    registry_ = watch_;
    platform_.registry = watch_;
  }
};

}  // namespace lw::adminlib::test
