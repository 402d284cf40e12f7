#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/HostFacilities.h"
#include "platform/Platform.h"

namespace lw::adminlib::test {

/// The host's system with the computer name, command line and executable the tests choose.
class TestSystem : public platform::System {
 public:
  std::string computerName = "ADMINPC";
  std::vector<std::string> commandLine = {"/opt/linkwright/linkwright"};
  std::string modulePath = "/opt/linkwright/linkwright";

  std::string ComputerName() override { return computerName; }
  std::vector<std::string> CommandLine() override { return commandLine; }
  std::string ModulePath() override { return modulePath; }

  std::string UserName() override { return host_->UserName(); }
  std::string ExpandEnvironmentStrings(std::string_view text) override {
    return host_->ExpandEnvironmentStrings(text);
  }
  platform::OsVersionInfo OsVersion() override { return host_->OsVersion(); }
  platform::WinError CreateNamedMutex(std::string_view name,
                                      std::unique_ptr<platform::NamedMutex>* mutex) override {
    return host_->CreateNamedMutex(name, mutex);
  }

 private:
  std::shared_ptr<platform::System> host_ = platform::CreateHostSystem({});
};

/// A platform with the host's files and a TestSystem.
inline platform::Platform MakeHostPlatform(std::shared_ptr<TestSystem> system) {
  platform::Platform platform;
  platform.files = platform::CreateHostFiles();
  platform.system = std::move(system);
  return platform;
}

}  // namespace lw::adminlib::test
