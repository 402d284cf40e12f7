#include "engine/worker/ShortCutThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "adminlib/ProgramLog.h"
#include "definitions/DemoDefinition.h"
#include "engine/worker/MachineGate.h"
#include "platform/Platform.h"
#include "platform/lab/Lab.h"
#include "tests/adminlib/LabPlatformFixture.h"
#include "tests/engine/worker/WorkerRecorder.h"
#include "tests/platform/shelllink/LinkFileReading.h"
#include "tests/support/TestSupport.h"

namespace lw::engine::test {
namespace {

using platform::lab::Facility;

constexpr const char* kCreate = "CREATESHORTCUT";
constexpr const char* kRemove = "REMOVESHORTCUT";
constexpr const char* kFetch = "FETCHVARIABLES";
const std::string kLockedPassword = "L0cal!";
const std::string kMbrownPassword = "winter";

/// The lab's registry, failing outright (not with a result code) when one value is read.
class ThrowingRegistry : public adminlib::test::HandleCountingRegistry {
 public:
  ThrowingRegistry(std::shared_ptr<platform::Registry> inner, std::string failingValue)
      : HandleCountingRegistry(std::move(inner)), failingValue_(std::move(failingValue)) {}
  platform::WinError QueryValue(platform::HKey key, std::string_view name,
                                platform::RegData* data) override {
    if (name == failingValue_) throw std::runtime_error("the registry broke");
    return HandleCountingRegistry::QueryValue(key, name, data);
  }

 private:
  std::string failingValue_;
};

/// Workers on a private copy of the fixture lab, run from ADMINPC.
class ShortCutThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    labFolder_ = lw::test::CopyFixture("lab-basic", temp_.path());
    recorder_->definition = definitions::DemoNormalDefinitionRecord();
  }

  /// Starts over on a fresh copy of the fixture lab, with a fresh recorder.
  void FreshLab() {
    platform_.reset();
    const auto folder = temp_.path() / std::to_string(++copies_);
    std::filesystem::create_directories(folder);
    labFolder_ = lw::test::CopyFixture("lab-basic", folder);
    recorder_ = std::make_shared<WorkerRecorder>();
    recorder_->definition = definitions::DemoNormalDefinitionRecord();
  }

  /// Adds members (JSON text) to a machine of lab.json before the platform is made.
  void AddToMachine(const std::string& machine, const std::string& members) {
    const std::string anchor = "\"name\": \"" + machine + "\",";
    EditLab(anchor, anchor + " " + members + ",");
  }

  /// Edits lab.json before the platform is made (a text replacement that must match once).
  void EditLab(const std::string& from, const std::string& to) {
    std::string json = lw::test::ReadText(labFolder_ / "lab.json");
    const auto at = json.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    json.replace(at, from.size(), to);
    lw::test::WriteText(labFolder_ / "lab.json", json);
  }

  platform::Platform& Platform() {
    if (!platform_)
      platform_ = platform::CreatePlatform(
          {labFolder_.string(), (temp_.path() / "config").string(), {"linkwright"}, std::nullopt});
    return *platform_;
  }
  platform::lab::Lab& Lab() { return *Platform().lab; }
  bool Admin(const char* machine) { return Lab().HasAdminRights(*Lab().FindMachine(machine)); }
  std::string SessionUser(const char* machine) {
    return Lab().EffectiveAccount(*Lab().FindMachine(machine)).name;
  }

  static WorkerOrder Order(const std::string& machine, const std::string& action,
                           WorkerSettings settings = {}) {
    WorkerOrder order;
    order.machine = machine;
    order.domain = machine == "HOME01" ? "WORKGROUP" : "CORP";
    order.currentAction = action;
    order.actionText = action == kFetch ? "Fetching Variables" : "Creating ShortCut";
    if (action != kFetch) {
      order.shortcutName = "Notepad Link";
      order.specialFolder = "rsfDeskTop";
    }
    order.settings = settings;
    return order;
  }

  void Run(const WorkerOrder& order) {
    TShortCutThread worker(Platform(), order, recorder_);
    worker.Execute();
  }

  std::filesystem::path Desktop(const std::string& machine, const std::string& profiles,
                                const std::string& user) const {
    return labFolder_ / machine / "C" / profiles / user / "Desktop";
  }

  /// Where the worker wrote Notepad.lnk on the machine's drive C, or "".
  std::filesystem::path FindLink(const std::string& machine) const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(labFolder_ / machine))
      if (entry.path().filename() == "Notepad.lnk") return entry.path();
    return {};
  }

  lw::test::TempDir temp_;
  int copies_ = 0;
  std::filesystem::path labFolder_;
  std::shared_ptr<platform::Platform> platform_;
  std::shared_ptr<WorkerRecorder> recorder_ = std::make_shared<WorkerRecorder>();
};

TEST_F(ShortCutThreadTest, OneThreadCreatesTheLinkAndReportsEveryStep) {
  Run(Order("XP01", kCreate));

  const std::vector<std::string> expected = {
      "pane|Processing: <RED>XP01</RED>",
      R"(pane|Pinging \\XP01)",
      "live|CORP|XP01|0|Pinging for 3000ms response time",
      R"(pane|Connect to Registry Successfull \\XP01)",
      "live|CORP|XP01|0|Connect to Registry Successfull",
      "pane|Query for interactive logon: XP01",
      "live|CORP|XP01|0|Query for interactive logon",
      "pane|Fetch current user informations: XP01",
      "live|CORP|XP01|0|Fetch current user informations",
      "pane|Fetch user variables: XP01",
      "live|CORP|XP01|0|Fetch user variables",
      "row|XP01|Creating Shortcut|Notepad Link",
      R"(pane|Create ShortCut Successfully \\XP01)",
      "live|CORP|XP01|0|Creating Shortcut Successfully - Notepad Link",
      "processed|XP01"};
  EXPECT_EQ(recorder_->Lines(), expected);

  const auto link = Desktop("XP01", "Documents and Settings", "jsmith.CORP") / "Notepad.lnk";
  ASSERT_TRUE(std::filesystem::exists(link)) << link;
  const auto info = platform::shelllink::test::RunLnkInfo(link);
  if (!info.ran) return;  // no lnkinfo on this host: the Linux build reads the link back
  EXPECT_EQ(info.exitCode, 0) << info.output;
  EXPECT_NE(info.output.find("notepad.exe"), std::string::npos) << info.output;
  // One connection per root serves every step, and only the destination is looked up. The
  // desktop folder is missing here, so before it is created the user's profile folder is looked
  // up in ProfileList and checked to exist (a registry key, a value and two folder checks); the
  // ping uses the address the machine gate looked up. The link is written under a temporary
  // name and moved into place, and the move names both files (two round trips). The service
  // check closes its two handles, a call each.
  EXPECT_LE(Lab().Counts("XP01").Total(), 40u);
}

TEST_F(ShortCutThreadTest, MachineOffWithPingOnIsAbortedBeforeAnyRegistryCall) {
  Run(Order("OFFLINE01", kCreate));

  EXPECT_EQ(recorder_->Lines("row"),
            std::vector<std::string>{"row|OFFLINE01|Cannot Ping Machine under 3000ms|"
                                     "Operation Aborted"});
  EXPECT_EQ(recorder_->Lines("failed"),
            std::vector<std::string>{"failed|Microsoft Windows Network|CORP|OFFLINE01|"
                                     "Cannot Ping Machine under 3000ms|CREATESHORTCUT"});
  EXPECT_EQ(
      recorder_->Lines("live"),
      (std::vector<std::string>{"live|CORP|OFFLINE01|0|Pinging for 3000ms response time",
                                "live|CORP|OFFLINE01|1|Cannot ping machine under 3000ms",
                                "live|CORP|OFFLINE01|1|All actions aborted for this computer"}));
  EXPECT_EQ(recorder_->Lines("processed"), std::vector<std::string>{"processed|OFFLINE01"});
  EXPECT_EQ(Lab().Counts("OFFLINE01")[Facility::Registry], 0u);
  EXPECT_EQ(Lab().Counts("OFFLINE01")[Facility::Services], 0u);
}

TEST_F(ShortCutThreadTest, PingOffStillShowsThePingTextsAndSendsNoEcho) {
  WorkerSettings settings;
  settings.alwaysPing = false;
  Run(Order("XP01", kFetch, settings));

  const auto lines = recorder_->Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], R"(pane|Pinging \\XP01)");
  EXPECT_EQ(lines[2], "live|CORP|XP01|0|Pinging for 3000ms response time");
  EXPECT_EQ(Lab().Counts("XP01")[Facility::Icmp], 0u);
  // The fetch report: 44 rows, no failure.
  EXPECT_EQ(recorder_->Lines("var").size(), 44u);
  EXPECT_TRUE(recorder_->Lines("failed").empty());
}

TEST_F(ShortCutThreadTest, AlternateCredentialsWithoutARowGoOnAndStillCancelTheConnection) {
  // The current credentials: a session to LOCKED01 opened before the run by a member of the
  // group that administers it.
  ASSERT_EQ(Lab().OpenSession("LOCKED01", "CORP\\mbrown", &kMbrownPassword), 0u);
  Run(Order("LOCKED01", kCreate));  // alternate credentials are on by default, no row for CORP

  EXPECT_TRUE(recorder_->Lines("failed").empty());
  EXPECT_FALSE(FindLink("LOCKED01").empty());
  EXPECT_FALSE(Admin("LOCKED01")) << "the closing step cancels the connection to the machine";
}

TEST_F(ShortCutThreadTest, AlternateCredentialsOpenALockedMachineOrAbortIt) {
  struct Case {
    const char* password;
    bool useAltCredentials;
    std::vector<std::string> failed;
  };
  const Case cases[] = {
      {"L0cal!", true, {}},
      {"wrong",
       true,
       {"failed|Microsoft Windows Network|CORP|LOCKED01|Initialize Alternate Credential "
        "Failed|CREATESHORTCUT"}},
      {"L0cal!",
       false,
       {"failed|Microsoft Windows Network|CORP|LOCKED01|Cannot Connect to Remote Registry "
        "Service|CREATESHORTCUT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.password) + (c.useAltCredentials ? " on" : " off"));
    recorder_ = std::make_shared<WorkerRecorder>();
    recorder_->definition = definitions::DemoNormalDefinitionRecord();
    recorder_->credentials["CORP"] = {"LOCKED01\\Administrator", c.password};
    WorkerSettings settings;
    settings.useAltCredentials = c.useAltCredentials;
    Run(Order("LOCKED01", kCreate, settings));
    EXPECT_EQ(recorder_->Lines("failed"), c.failed);
    if (c.failed.empty()) {
      EXPECT_FALSE(FindLink("LOCKED01").empty());
    } else if (c.useAltCredentials) {
      EXPECT_EQ(recorder_->Lines("live").back(),
                "live|CORP|LOCKED01|1|All actions aborted for this computer");
    }
  }
}

TEST_F(ShortCutThreadTest, NobodyLoggedOnMountsTheLastUsersHiveForTheRunOnly) {
  Run(Order("VISTA01", kCreate));

  EXPECT_EQ(recorder_->Lines("row"),
            (std::vector<std::string>{
                "row|VISTA01|No Interactive Logon - Loading last logged in user registry hive "
                "before processing|Operation Aborted",
                "row|VISTA01|Creating Shortcut|Notepad Link",
                "row|VISTA01|No Interactive Logon|Unloading current user registry hive after "
                "processing"}));
  for (const std::string& hive : Lab().UserHives("VISTA01"))
    EXPECT_EQ(hive.find("S-1-5-21-"), std::string::npos) << hive << " stayed mounted";
  // The link is in the last user's own desktop, read from the mounted hive; no profile of the
  // administrator's computer is made on the machine.
  EXPECT_EQ(FindLink("VISTA01"), Desktop("VISTA01", "Users", "mbrown") / "Notepad.lnk");
  EXPECT_FALSE(std::filesystem::exists(labFolder_ / "VISTA01" / "C" / "Documents and Settings"));
  EXPECT_LE(Lab().Counts("VISTA01").Total(), 45u);
}

TEST_F(ShortCutThreadTest, WithoutTheLastUsersHiveAPerUserLinkFailsAndCommonOnesStillGo) {
  AddToMachine("VISTA01", R"("faults": {"calls": [{"call": "LoadKey", "error": 5}]})");
  const auto profiles = [this] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(labFolder_ / "VISTA01" / "C"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = profiles();
  Run(Order("VISTA01", kCreate));
  const std::string reason =
      "No user's folder to place it in: nobody is logged on and the last user's profile could "
      "not be loaded";
  EXPECT_EQ(recorder_->Lines("row"),
            (std::vector<std::string>{
                "row|VISTA01|No Interactive Logon - Loading last logged in user registry hive "
                "before processing|Operation Aborted",
                "row|VISTA01|Failed to Create Shortcut|Notepad Link - " + reason}));
  EXPECT_EQ(recorder_->Lines("failed"),
            (std::vector<std::string>{"failed|Microsoft Windows Network|CORP|VISTA01|Failed to "
                                      "Create ShortCut - Notepad Link - " +
                                      reason + "|CREATESHORTCUT"}));
  EXPECT_TRUE(FindLink("VISTA01").empty());
  EXPECT_EQ(profiles(), before);

  // A folder of the machine needs no user.
  recorder_ = std::make_shared<WorkerRecorder>();
  recorder_->definition = definitions::DemoNormalDefinitionRecord();
  WorkerOrder common = Order("VISTA01", kCreate);
  common.specialFolder = "rsfCommonDesktopDirectory";
  Run(common);
  EXPECT_TRUE(recorder_->Lines("failed").empty());
  EXPECT_EQ(FindLink("VISTA01"),
            labFolder_ / "VISTA01" / "C" / "Users" / "Public" / "Desktop" / "Notepad.lnk");
}

TEST_F(ShortCutThreadTest, OneMachineByNameAndByAddressIsNeverProcessedTwiceAtOnce) {
  // VISTA01 is 10.20.0.12. Side by side, both workers would mount the last user's hive; the
  // second's unload would then fail. The second waits for the first instead.
  EXPECT_EQ(MachineIdentity(Platform(), "VISTA01"), "10.20.0.12");
  EXPECT_EQ(MachineIdentity(Platform(), "\\\\vista01"), "10.20.0.12");
  EXPECT_EQ(MachineIdentity(Platform(), "10.20.0.12"), "10.20.0.12");
  EXPECT_EQ(MachineIdentity(Platform(), "nosuch-pc"), "NOSUCH-PC");
  WorkerSettings settings;
  settings.multiThreads = 2;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    recorder_ = std::make_shared<WorkerRecorder>();
    recorder_->definition = definitions::DemoNormalDefinitionRecord();
    std::vector<std::unique_ptr<TShortCutThread>> workers;
    for (const char* machine : {"VISTA01", "10.20.0.12"})
      workers.push_back(std::make_unique<TShortCutThread>(
          Platform(), Order(machine, kCreate, settings), recorder_));
    for (auto& worker : workers)
      worker->Start();
    for (auto& worker : workers)
      worker->Join();
    EXPECT_TRUE(recorder_->Lines("failed").empty())
        << ::testing::PrintToString(recorder_->Lines("failed"));
    for (const std::string& hive : Lab().UserHives("VISTA01"))
      EXPECT_EQ(hive.find("S-1-5-21-"), std::string::npos) << hive << " stayed mounted";
  }
}

TEST_F(ShortCutThreadTest, TheGateLetsTheSecondWorkerInWhenTheFirstLeaves) {
  MachineGate gate;
  std::atomic<bool> secondIn{false};
  std::optional<MachineGate::Pass> first;
  first.emplace(gate, "10.0.0.1");
  std::thread second([&] {
    const MachineGate::Pass pass(gate, "10.0.0.1");
    EXPECT_TRUE(pass.waited());
    secondIn = true;
  });
  {
    const MachineGate::Pass other(gate, "10.0.0.2");  // another machine does not wait
    EXPECT_FALSE(other.waited());
  }
  while (gate.Waiting() == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(secondIn);
  first.reset();
  second.join();
  EXPECT_TRUE(secondIn);
}

TEST_F(ShortCutThreadTest, SeveralThreadsReportOneMultiTaskingLinePerMachine) {
  WorkerSettings settings;
  settings.multiThreads = 4;
  WorkerOrder failing = Order("W2K01", kCreate, settings);
  failing.specialFolder = "rsfNoSuchFolder";  // no destination: the creation fails
  std::vector<std::unique_ptr<TShortCutThread>> workers;
  for (const WorkerOrder& order :
       {Order("XP01", kCreate, settings), failing, Order("OFFLINE01", kCreate, settings)})
    workers.push_back(std::make_unique<TShortCutThread>(Platform(), order, recorder_));
  for (auto& worker : workers)
    worker->Start();
  for (auto& worker : workers)
    worker->Join();

  auto multi = recorder_->Lines("multi");
  std::sort(multi.begin(), multi.end());
  EXPECT_EQ(multi,
            (std::vector<std::string>{"multi|CORP|OFFLINE01|1|Cannot Ping Machine under 3000ms",
                                      "multi|CORP|W2K01|1|Failed to Create ShortCut - Notepad Link",
                                      "multi|CORP|XP01|0|Creating ShortCut - Finished"}));
  EXPECT_TRUE(recorder_->Lines("live").empty());
  // With several threads only the first pane text of each machine is shown.
  for (const std::string& pane : recorder_->Lines("pane"))
    EXPECT_EQ(pane.rfind("pane|Processing: <RED>", 0), 0u) << pane;
  EXPECT_EQ(recorder_->Lines("done").size(), 3u);
}

TEST_F(ShortCutThreadTest, DomainMemberRefusedFromAComputerOutsideADomain) {
  EditLab(R"("name": "ADMINPC",
      "domain": "CORP")",
          R"("name": "ADMINPC",
      "domain": "WORKGROUP")");
  WorkerSettings settings;
  settings.enableWorkDomainCheck = true;
  Run(Order("XP01", kRemove, settings));

  const std::string text =
      "Cannot assign privileges to a machine that is part of a domain and you not!, please log "
      "in as a domain administrator";
  EXPECT_EQ(text.size(), 116u);
  EXPECT_EQ(recorder_->Lines("failed"),
            std::vector<std::string>{"failed|Microsoft Windows Network|CORP|XP01|" + text +
                                     "|REMOVESHORTCUT"});
  EXPECT_EQ(recorder_->Lines("live").back(), "live|CORP|XP01|1|" + text);
}

TEST_F(ShortCutThreadTest, AnUnexpectedFailureIsRecordedAndTheClosingStepsStillRun) {
  recorder_->throwOnCredentialLookup = true;
  // A session left from elsewhere must still be cancelled by the closing steps.
  ASSERT_EQ(Lab().OpenSession("LOCKED01", "LOCKED01\\Administrator", &kLockedPassword), 0u);
  // The log on the lab's own computer: a host path would mean a lab drive on a Windows host.
  adminlib::InstallProgramLog(Platform(), "C:\\run.Log");
  const auto log = labFolder_ / "ADMINPC" / "C" / "run.Log";
  Run(Order("LOCKED01", kCreate));
  adminlib::UninstallProgramLog();

  // The row reads like every abort; the exception's own text goes to the log.
  EXPECT_EQ(recorder_->Lines("row"),
            std::vector<std::string>{
                "row|LOCKED01|Processing stopped by an unexpected error|Operation Aborted"});
  ASSERT_TRUE(std::filesystem::exists(log));
  EXPECT_NE(lw::test::ReadText(log).find("the credentials table has no Domain"), std::string::npos)
      << lw::test::ReadText(log);
  EXPECT_EQ(recorder_->Lines("failed"),
            std::vector<std::string>{"failed|Microsoft Windows Network|CORP|LOCKED01|Processing "
                                     "stopped by an unexpected error|CREATESHORTCUT"});
  EXPECT_EQ(recorder_->Lines("processed"), std::vector<std::string>{"processed|LOCKED01"});
  EXPECT_FALSE(Admin("LOCKED01"));
}

TEST_F(ShortCutThreadTest, ALogonQueryThatFailsTwiceIsRecordedAsAFailure) {
  Platform().registry = std::make_shared<ThrowingRegistry>(Platform().registry, "DefaultUserName");
  WorkerSettings settings;
  settings.multiThreads = 2;
  Run(Order("XP01", kCreate, settings));

  EXPECT_EQ(
      recorder_->Lines("row"),
      std::vector<std::string>{"row|XP01|Failed to Query Interactive Logon|Operation Aborted"});
  EXPECT_EQ(recorder_->Lines("multi"),
            std::vector<std::string>{"multi|CORP|XP01|1|Failed to Query Interactive Logon"});
}

TEST_F(ShortCutThreadTest, EachStepThatFailsOnTheMachineReportsItsOwnTexts) {
  struct Case {
    const char* machine;
    const char* faults;  // members added to the machine in lab.json
    bool checkService = false;
    bool domainCheckFromWorkgroup = false;
    std::vector<std::string> rows;
    std::vector<std::string> failed;
    const char* faultsOn = nullptr;  // the machine that gets the faults, if not the one processed
  };
  const std::string aborted = "|Operation Aborted";
  const std::string failed = "failed|Microsoft Windows Network|CORP|";
  const std::string created = "Creating Shortcut|Notepad Link";
  const std::string hiveLoaded =
      "No Interactive Logon - Loading last logged in user registry hive before processing";
  const Case cases[] = {
      {"XP01",
       R"("faults": {"calls": [{"call": "QueryStatus", "raise": true}]})",
       false,
       false,
       {"row|XP01|" + created},
       {failed + "XP01|Failed to start Remote Registry service|CREATESHORTCUT"}},
      // The service is started but still starting when it is checked.
      {"XP01",
       R"("services": {"RemoteRegistry": {"state": "stopped", "startDelayMs": 600000}})",
       true,
       false,
       {"row|XP01|Remote Registry Service not Started" + aborted},
       {failed + "XP01|Remote Registry Service not Started|CREATESHORTCUT"}},
      {"XP01",
       R"("faults": {"calls": [{"call": "QueryStatus", "after": 1, "raise": true}]})",
       true,
       false,
       {"row|XP01|Cannot Query Remote Registry Service is Started" + aborted},
       {failed + "XP01|Remote Registry Service not Started|CREATESHORTCUT"}},
      {"XP01",
       R"("faults": {"calls": [{"call": "ConnectRegistry", "raise": true}]})",
       false,
       false,
       {"row|XP01|Cannot Query Administrator Rights Check to Remote Registry" + aborted},
       {failed + "XP01|Cannot Connect to Remote Registry Service|CREATESHORTCUT"}},
      {"XP01",
       R"("faults": {"calls": [{"call": "QueryPrimaryDomain", "raise": true}]})",
       false,
       true,
       {"row|XP01|Failed to Query Machine is Part of a Domain" + aborted},
       {failed + "XP01|Failed to Query Machine is Part of a Domain|CREATESHORTCUT"}},
      // The logon query found the user; the user step asks the machine's context, not the
      // machine, so a name that could no longer be read afterwards changes nothing.
      {"XP01",
       R"("faults": {"calls": [{"call": "QueryValue", "name": "DefaultUserName", "after": 1,
                                 "error": 2}]})",
       false,
       false,
       {"row|XP01|" + created},
       {}},
      // The account of the user found logged on can no longer be looked up (by the local
      // computer, which looks domain accounts up) when the user step fetches the user's
      // informations.
      {"XP01",
       R"("faults": {"calls": [{"call": "LookupAccountName", "name": "CORP\\jsmith", "after": 1,
                                 "error": 1789}]})",
       false,
       false,
       {"row|XP01|Cannot Fetch Current User Info" + aborted},
       {failed + "XP01|Cannot Fetch Current User Info|CREATESHORTCUT"},
       "ADMINPC"},
      {"VISTA01",
       R"("faults": {"calls": [{"call": "LoadKey", "raise": true}]})",
       false,
       false,
       {"row|VISTA01|Cannot Load Profile Image to Registry Hive" + aborted},
       {failed + "VISTA01|Cannot Load Profile Image to Registry Hive|CREATESHORTCUT"}},
      // The version cannot be read either time the logon query asks (is it Vista? is it NT 4?);
      // a failed call is not kept, so the operating-system step asks again, and that raises.
      {"XP01",
       R"("faults": {"calls": [{"call": "QueryValue", "name": "CurrentVersion", "times": 2,
                                 "error": 1726},
                                {"call": "QueryValue", "name": "CurrentVersion", "raise": true}]})",
       false,
       false,
       {"row|XP01|Failed to Query Installed OS" + aborted},
       {failed + "XP01|Failed to Query Installed OS|CREATESHORTCUT"}},
      // The install drive cannot be read once: the first pass fails, the retry serves.
      {"XP01",
       R"("faults": {"calls": [{"call": "QueryValue", "name": "SystemRoot", "times": 1,
                                 "raise": true}]})",
       false,
       false,
       {"row|XP01|Deployment Variables used from Local Computer|OK", "row|XP01|" + created},
       {}},
      // The machine refuses to unload the last user's hive: it stays loaded there.
      {"VISTA01",
       R"("faults": {"calls": [{"call": "UnLoadKey", "error": 5}]})",
       false,
       false,
       {"row|VISTA01|" + hiveLoaded + aborted, "row|VISTA01|" + created,
        "row|VISTA01|Cannot Unload Last User Registry Hive|Access is denied."},
       {failed +
        "VISTA01|Cannot Unload Last User Registry Hive - Access is denied.|CREATESHORTCUT"}},
      {"VISTA01",
       R"("faults": {"calls": [{"call": "UnLoadKey", "raise": true}]})",
       false,
       false,
       {"row|VISTA01|" + hiveLoaded + aborted, "row|VISTA01|" + created,
        "row|VISTA01|Cannot Unload Last User Registry Hive|UnLoadKey raised on VISTA01 (a fault "
        "of the lab)"},
       {failed + "VISTA01|Cannot Unload Last User Registry Hive - UnLoadKey raised on VISTA01 (a "
                 "fault of the lab)|CREATESHORTCUT"}},
      // The closing steps go on past a cancel that raises.
      {"XP01",
       R"("faults": {"calls": [{"call": "CancelConnection", "raise": true}]})",
       false,
       false,
       {"row|XP01|" + created},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    FreshLab();
    AddToMachine(c.faultsOn ? c.faultsOn : c.machine, c.faults);
    if (c.domainCheckFromWorkgroup)
      EditLab(R"("name": "ADMINPC",
      "domain": "CORP")",
              R"("name": "ADMINPC",
      "domain": "WORKGROUP")");
    WorkerSettings settings;
    settings.checkForRRSRunning = c.checkService;
    settings.enableWorkDomainCheck = c.domainCheckFromWorkgroup;
    ASSERT_NO_THROW(Run(Order(c.machine, kCreate, settings)));
    EXPECT_EQ(recorder_->Lines("row"), c.rows);
    EXPECT_EQ(recorder_->Lines("failed"), c.failed);
    EXPECT_EQ(recorder_->Lines("processed"),
              std::vector<std::string>{"processed|" + std::string(c.machine)});
  }
}

}  // namespace
}  // namespace lw::engine::test
