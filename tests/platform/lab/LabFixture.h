#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/HostFacilities.h"
#include "platform/lab/Lab.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::lab {

/// A private copy of the fixture lab with its backends, so a test may write on its shares.
class LabFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test::CopyFixture("lab-basic", temp.path());
    Reload();
  }

  void Reload() {
    lab = Lab::Load(folder);
    registry = lab->CreateRegistry();
    files = lab->CreateFiles(CreateHostFiles());
    system = lab->CreateSystem(CreateHostSystem({"lw"}));
    security = lab->CreateSecurity();
    services = lab->CreateServices();
    network = lab->CreateNetwork();
    netApi = lab->CreateNetApi();
  }

  /// Rewrites lab.json with `addition` put after the "name" of `machine`, and reloads the lab.
  void ChangeMachine(const std::string& machine, const std::string& addition) {
    auto json = test::ReadText(folder / "lab.json");
    const std::string anchor = "\"name\": \"" + machine + "\",";
    json.replace(json.find(anchor), anchor.size(), anchor + " " + addition + ",");
    test::WriteText(folder / "lab.json", json);
    Reload();
  }

  /// Reads a string value through the registry facility; "" on any failure.
  std::string ReadString(HKey root, const std::string& key, const std::string& name) {
    HKey opened = kNoKey;
    if (registry->OpenKey(root, key, kKeyRead, &opened) != kErrorSuccess) return {};
    RegData data;
    const WinError error = registry->QueryValue(opened, name, &data);
    registry->CloseKey(opened);
    if (error != kErrorSuccess) return {};
    std::string text(data.bytes.begin(), data.bytes.end());
    return text.substr(0, text.find('\0'));
  }

  test::TempDir temp;
  std::filesystem::path folder;
  std::shared_ptr<Lab> lab;
  std::shared_ptr<Registry> registry;
  std::shared_ptr<Files> files;
  std::shared_ptr<System> system;
  std::shared_ptr<Security> security;
  std::shared_ptr<Services> services;
  std::shared_ptr<Network> network;
  std::shared_ptr<NetApi> netApi;
};

inline constexpr const char* kJsmithSid = "S-1-5-21-1111111111-2222222222-3333333333-1104";
inline constexpr const char* kMbrownSid = "S-1-5-21-1111111111-2222222222-3333333333-1105";

}  // namespace lw::platform::lab
