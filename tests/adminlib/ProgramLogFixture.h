#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "adminlib/ProgramLog.h"
#include "tests/adminlib/TestHost.h"
#include "tests/support/TestSupport.h"

namespace lw::adminlib::test {

/// Installs the program's log for an executable in a temporary folder, with the command line the
/// test chooses before it logs.
class ProgramLogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    system_->modulePath = (dir_.path() / "linkwright").string();
    platform_ = MakeHostPlatform(system_);
    InstallProgramLog(platform_);
    ResetForceLogForTesting();
  }
  void TearDown() override {
    UninstallProgramLog();
    ResetForceLogForTesting();
  }

  void WithForceLog(const std::string& switchText = "-FORCELOG") {
    system_->commandLine = {system_->modulePath, switchText};
  }
  std::filesystem::path LogPath() const { return dir_.path() / "linkwright.Log"; }
  /// The log's contents; "" when no entry created it.
  std::string LogText() const {
    return std::filesystem::exists(LogPath()) ? lw::test::ReadText(LogPath()) : std::string();
  }

  lw::test::TempDir dir_;
  std::shared_ptr<TestSystem> system_ = std::make_shared<TestSystem>();
  platform::Platform platform_;
};

}  // namespace lw::adminlib::test
