#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/HostFacilities.h"
#include "platform/Platform.h"
#include "platform/lab/Lab.h"
#include "tests/support/TestSupport.h"

namespace lw::adminlib::test {

/// The lab's registry, keeping the handles it gave out that are not closed yet.
class HandleCountingRegistry : public platform::Registry {
 public:
  explicit HandleCountingRegistry(std::shared_ptr<platform::Registry> inner)
      : inner_(std::move(inner)) {}

  std::size_t OpenHandles() {
    std::lock_guard lock(mutex_);
    return open_.size();
  }

  platform::WinError ConnectRegistry(std::string_view machine, platform::HKey root,
                                     platform::HKey* result) override {
    return Track(inner_->ConnectRegistry(machine, root, result), result);
  }
  platform::WinError OpenKey(platform::HKey parent, std::string_view subKey, std::uint32_t access,
                             platform::HKey* result) override {
    return Track(inner_->OpenKey(parent, subKey, access, result), result);
  }
  platform::WinError CreateKey(platform::HKey parent, std::string_view subKey, std::uint32_t access,
                               const platform::SecurityAttributes* security, platform::HKey* result,
                               bool* created) override {
    return Track(inner_->CreateKey(parent, subKey, access, security, result, created), result);
  }
  platform::WinError DeleteKey(platform::HKey parent, std::string_view subKey) override {
    return inner_->DeleteKey(parent, subKey);
  }
  platform::WinError CloseKey(platform::HKey key) override {
    {
      std::lock_guard lock(mutex_);
      open_.erase(key);
    }
    return inner_->CloseKey(key);
  }
  platform::WinError QueryValue(platform::HKey key, std::string_view name,
                                platform::RegData* data) override {
    return inner_->QueryValue(key, name, data);
  }
  platform::WinError SetValue(platform::HKey key, std::string_view name,
                              const platform::RegData& data) override {
    return inner_->SetValue(key, name, data);
  }
  platform::WinError DeleteValue(platform::HKey key, std::string_view name) override {
    return inner_->DeleteValue(key, name);
  }
  platform::WinError EnumKeys(platform::HKey key, std::vector<std::string>* names) override {
    return inner_->EnumKeys(key, names);
  }
  platform::WinError EnumValues(platform::HKey key, std::vector<std::string>* names) override {
    return inner_->EnumValues(key, names);
  }
  platform::WinError LoadKey(platform::HKey key, std::string_view subKey,
                             std::string_view file) override {
    return inner_->LoadKey(key, subKey, file);
  }
  platform::WinError UnLoadKey(platform::HKey key, std::string_view subKey) override {
    return inner_->UnLoadKey(key, subKey);
  }

 private:
  // Takes the result's address: it is read only after the call has filled it.
  platform::WinError Track(platform::WinError error, const platform::HKey* key) {
    if (error == platform::kErrorSuccess) {
      std::lock_guard lock(mutex_);
      open_.insert(*key);
    }
    return error;
  }

  std::shared_ptr<platform::Registry> inner_;
  std::mutex mutex_;
  std::set<platform::HKey> open_;
};

/// A private copy of the fixture lab behind a platform, run from its computer ADMINPC.
class LabPlatformFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto folder = lw::test::CopyFixture("lab-basic", temp_.path());
    lab_ = platform::lab::Lab::Load(folder);
    registry_ = std::make_shared<HandleCountingRegistry>(lab_->CreateRegistry());
    platform_.registry = registry_;
    platform_.security = lab_->CreateSecurity();
    platform_.files = lab_->CreateFiles(platform::CreateHostFiles());
    platform_.system = lab_->CreateSystem(platform::CreateHostSystem({"linkwright"}));
    platform_.lab = lab_;
  }

  lw::test::TempDir temp_;
  std::shared_ptr<platform::lab::Lab> lab_;
  std::shared_ptr<HandleCountingRegistry> registry_;
  platform::Platform platform_;
};

}  // namespace lw::adminlib::test
