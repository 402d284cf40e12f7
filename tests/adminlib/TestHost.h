#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/posix/PosixFiles.h"
#include "platform/posix/PosixSystem.h"

namespace lw::adminlib::test {

/// The host's system with the computer name, command line and executable the tests choose.
class TestSystem : public platform::posix::PosixSystem {
 public:
  TestSystem() : PosixSystem({}) {}

  std::string computerName = "ADMINPC";
  std::vector<std::string> commandLine = {"/opt/linkwright/linkwright"};
  std::string modulePath = "/opt/linkwright/linkwright";

  std::string ComputerName() override { return computerName; }
  std::vector<std::string> CommandLine() override { return commandLine; }
  std::string ModulePath() override { return modulePath; }
};

/// A platform with the host's files and a TestSystem.
inline platform::Platform MakeHostPlatform(std::shared_ptr<TestSystem> system) {
  platform::Platform platform;
  platform.files = std::make_shared<platform::posix::PosixFiles>();
  platform.system = std::move(system);
  return platform;
}

}  // namespace lw::adminlib::test
