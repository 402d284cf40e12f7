#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "adminlib/LastError.h"
#include "platform/lab/Lab.h"
#include "tests/adminlib/LabPlatformFixture.h"
#include "tests/support/TestSupport.h"

namespace lw::adminlib::test {

/// The lab's service control manager, keeping count of the handles not closed yet; it can be
/// told to throw, as a broken backend would.
class HandleCountingServices : public platform::Services {
 public:
  explicit HandleCountingServices(std::shared_ptr<platform::Services> inner)
      : inner_(std::move(inner)) {}

  std::atomic<bool> throwOnOpen{false};
  int OpenHandles() const { return open_.load(); }

  platform::WinError OpenManager(std::string_view machine, std::uint32_t access,
                                 platform::ScHandle* manager) override {
    if (throwOnOpen) throw std::runtime_error("service control manager crashed");
    return Track(inner_->OpenManager(machine, access, manager));
  }
  platform::WinError OpenService(platform::ScHandle manager, std::string_view name,
                                 std::uint32_t access, platform::ScHandle* service) override {
    return Track(inner_->OpenService(manager, name, access, service));
  }
  platform::WinError QueryStatus(platform::ScHandle service,
                                 platform::ServiceStatus* status) override {
    return inner_->QueryStatus(service, status);
  }
  platform::WinError QueryConfig(platform::ScHandle service,
                                 platform::ServiceConfig* config) override {
    return inner_->QueryConfig(service, config);
  }
  platform::WinError Start(platform::ScHandle service) override { return inner_->Start(service); }
  platform::WinError Close(platform::ScHandle handle) override {
    const platform::WinError error = inner_->Close(handle);
    if (error == platform::kErrorSuccess) --open_;
    return error;
  }

 private:
  platform::WinError Track(platform::WinError error) {
    if (error == platform::kErrorSuccess) ++open_;
    return error;
  }

  std::shared_ptr<platform::Services> inner_;
  std::atomic<int> open_{0};
};

/// The lab's network-management calls with parts replaced, to play a platform or a server the
/// lab does not model: missing functions, a missing message library, fixed answers, paged
/// group lists.
class ScriptedNetApi : public platform::NetApi {
 public:
  explicit ScriptedNetApi(std::shared_ptr<platform::NetApi> inner) : inner_(std::move(inner)) {}

  std::set<std::string> missing;
  bool messageLibraryMissing = false;
  std::map<platform::WinError, std::string> messages;
  std::optional<platform::TimeOfDayInfo> timeOfDay;
  std::optional<std::vector<platform::TransportInfo>> transports;
  platform::WinError transportsError = platform::kErrorSuccess;
  /// Group lists handed out one page per call (the last page again once they are used up), with
  /// the total the server claims.
  std::vector<std::vector<std::string>> groupPages;
  std::uint32_t groupTotal = 0;
  int groupCalls = 0;

  bool Has(std::string_view function) override { return !missing.contains(std::string(function)); }
  std::string LibraryName() override { return inner_->LibraryName(); }
  platform::WinError RemoteTOD(std::string_view server, platform::TimeOfDayInfo* info) override {
    if (!timeOfDay) return inner_->RemoteTOD(server, info);
    *info = *timeOfDay;
    return platform::kErrorSuccess;
  }
  platform::WinError GetDCName(std::string_view server, std::string_view domain,
                               std::string* name) override {
    return inner_->GetDCName(server, domain, name);
  }
  platform::WinError UserGetGroups(std::string_view server, std::string_view user,
                                   std::vector<std::string>* groups,
                                   std::uint32_t* total) override {
    if (groupPages.empty()) return inner_->UserGetGroups(server, user, groups, total);
    return NextPage(groups, total);
  }
  platform::WinError UserGetLocalGroups(std::string_view server, std::string_view user,
                                        std::vector<std::string>* groups,
                                        std::uint32_t* total) override {
    if (groupPages.empty()) return inner_->UserGetLocalGroups(server, user, groups, total);
    return NextPage(groups, total);
  }
  platform::WinError WkstaTransportEnum(std::string_view server,
                                        std::vector<platform::TransportInfo>* list) override {
    if (!transports) return inner_->WkstaTransportEnum(server, list);
    *list = *transports;
    return transportsError;
  }
  bool NetMessageText(platform::WinError code, std::string* text) override {
    if (messageLibraryMissing) return false;
    if (auto it = messages.find(code); it != messages.end()) {
      *text = it->second;
      return true;
    }
    return inner_->NetMessageText(code, text);
  }

 private:
  platform::WinError NextPage(std::vector<std::string>* groups, std::uint32_t* total) {
    const auto index = std::min<std::size_t>(groupCalls++, groupPages.size() - 1);
    *groups = groupPages[index];
    *total = groupTotal;
    return groups->size() < groupTotal ? platform::kErrorMoreData : platform::kErrorSuccess;
  }

  std::shared_ptr<platform::NetApi> inner_;
};

/// A private copy of the fixture lab with every facility this module reaches: services (with
/// handle counting), network sessions and network-management calls (scriptable).
class NetworkLabFixture : public LabPlatformFixture {
 protected:
  void SetUp() override {
    LabPlatformFixture::SetUp();
    Wire();
  }

  /// Rewrites the copy's lab.json with `addition` put after the "name" of `machine`, and starts
  /// the lab again.
  void ChangeMachine(const std::string& machine, const std::string& addition) {
    const auto file = temp_.path() / "lab-basic" / "lab.json";
    auto json = lw::test::ReadText(file);
    const std::string anchor = "\"name\": \"" + machine + "\",";
    json.replace(json.find(anchor), anchor.size(), anchor + " " + addition + ",");
    lw::test::WriteText(file, json);
    lab_ = platform::lab::Lab::Load(temp_.path() / "lab-basic");
    registry_ = std::make_shared<HandleCountingRegistry>(lab_->CreateRegistry());
    platform_.registry = registry_;
    platform_.security = lab_->CreateSecurity();
    platform_.files = lab_->CreateFiles(platform::CreateHostFiles());
    platform_.system = lab_->CreateSystem(platform::CreateHostSystem({"linkwright"}));
    platform_.lab = lab_;
    Wire();
  }

  platform::lab::CallCounts Counts(const std::string& machine) const {
    return lab_->Counts(machine);
  }

  /// Puts a text the test knows into the last-error record, so a test can tell that a call left
  /// the record alone.
  static void MarkLastError() { SetLastErrorText("untouched", false, 0xE0020001); }

  std::shared_ptr<HandleCountingServices> services_;
  std::shared_ptr<ScriptedNetApi> netApi_;

 private:
  void Wire() {
    services_ = std::make_shared<HandleCountingServices>(lab_->CreateServices());
    netApi_ = std::make_shared<ScriptedNetApi>(lab_->CreateNetApi());
    platform_.services = services_;
    platform_.network = lab_->CreateNetwork();
    platform_.netApi = netApi_;
  }
};

}  // namespace lw::adminlib::test
