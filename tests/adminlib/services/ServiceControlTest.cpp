/*
 * Tests service control against the lab: the TVktService object, which opens a machine's service
 * control manager as soon as it is built and then one service on request, and the free functions
 * IsServiceRunning, StartRemoteService and IsRemoteRegistryRunning. Each test runs on the
 * fixture's private lab copy, whose services are wrapped to count open handles, so TearDown can
 * require that every path, failing ones included, closes what it opened. Results are checked as
 * return values and as the text held by the object or by the last-error record. The lab's
 * per-facility call counts show whether a call reached the service manager at all.
 */
#include "adminlib/ServiceControl.h"

#include <gtest/gtest.h>

#include <thread>

#include "adminlib/LastError.h"
#include "tests/adminlib/services/NetworkLabFixture.h"

namespace lw::adminlib::test {
namespace {

using platform::lab::Facility;

class ServiceControlTest : public NetworkLabFixture {
 protected:
  // Runs after each test body, so a handle left open by any TVktService or free function, on
  // success or on failure, fails that test.
  void TearDown() override { EXPECT_EQ(services_->OpenHandles(), 0); }

  // Changes what a machine's registry says its version is (in memory, for this lab only).
  void SetCurrentVersion(const std::string& machine, const std::string& version) {
    platform::HKey root = platform::kNoKey;
    platform::HKey key = platform::kNoKey;
    // ASSERT_* inside this void helper returns from the helper only; the calling test keeps
    // running with whatever version the registry held before.
    ASSERT_EQ(platform_.registry->ConnectRegistry(machine, platform::kHKeyLocalMachine, &root), 0u);
    ASSERT_EQ(platform_.registry->OpenKey(root, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                          platform::kKeyAllAccess, &key),
              0u);
    // A string value is stored with its terminating NUL, so "5.1" goes in as the four bytes '5',
    // '.', '1', 0.
    platform::RegData data{platform::RegType::Sz, {version.begin(), version.end()}};
    data.bytes.push_back(0);
    EXPECT_EQ(platform_.registry->SetValue(key, "CurrentVersion", data), 0u);
    // The CurrentVersion key is closed before the root it was opened from.
    platform_.registry->CloseKey(key);
    platform_.registry->CloseKey(root);
  }
};

TEST_F(ServiceControlTest, ServiceObjectReadsConfigurationAndState) {
  TVktService service(platform_, "XP01");
  EXPECT_EQ(service.MachineName(), "\\\\XP01");
  ASSERT_TRUE(service.IsManagerOpen());
  EXPECT_FALSE(service.IsServiceOpen());
  EXPECT_EQ(service.GetState(), 0u);

  ASSERT_TRUE(service.OpenService("RemoteRegistry"));
  EXPECT_TRUE(service.IsServiceOpen());
  EXPECT_EQ(service.ServiceName(), "RemoteRegistry");
  // The configuration is asked for only when wanted: it costs a round trip.
  const auto before = lab_->Counts("XP01")[Facility::Services];
  EXPECT_EQ(service.DisplayName(), "Remote Registry");
  EXPECT_EQ(lab_->Counts("XP01")[Facility::Services], before + 1);
  EXPECT_EQ(service.BinaryPath(), "%SystemRoot%\\system32\\svchost.exe -k regsvc");
  EXPECT_EQ(service.StartType(), 2u);
  EXPECT_EQ(service.ServiceType(), 0x20u);
  EXPECT_EQ(service.ErrorControl(), 1u);
  // State 4 goes with IsRunning true here; the stopped service on XP02 below reads 1.
  EXPECT_EQ(service.GetState(), 4u);
  EXPECT_TRUE(service.IsRunning());
  EXPECT_EQ(service.LastErrorText(), "");

  // Starting a running service fails; the object says why, and the next good call clears it.
  EXPECT_FALSE(service.Start());
  EXPECT_EQ(service.LastErrorText(), "An instance of the service is already running.");
  EXPECT_TRUE(service.IsRunning());
  EXPECT_EQ(service.LastErrorText(), "");
}

TEST_F(ServiceControlTest, EmptyMachineIsTheLocalComputer) {
  TVktService service(platform_, "");
  // The lab names the local computer ADMINPC, and the name comes back with the two leading
  // backslashes, as a remote one does.
  EXPECT_EQ(service.MachineName(), "\\\\ADMINPC");
  ASSERT_TRUE(service.OpenService("RemoteRegistry"));
  EXPECT_TRUE(service.IsRunning());
  EXPECT_TRUE(IsServiceRunning(platform_, "", "RemoteRegistry"));
}

TEST_F(ServiceControlTest, ManagerThatCannotBeOpened) {
  // The constructor tries to open the manager; on LOCKED01 that fails and its text is kept, and
  // every later call fails at once without ever holding a service handle.
  TVktService service(platform_, "LOCKED01");
  EXPECT_FALSE(service.IsManagerOpen());
  EXPECT_EQ(service.LastErrorText(), "Access is denied.");
  EXPECT_FALSE(service.OpenService("RemoteRegistry"));
  EXPECT_FALSE(service.IsServiceOpen());
  EXPECT_EQ(service.GetState(), 0u);
  EXPECT_FALSE(service.IsRunning());
  EXPECT_FALSE(service.Start());
}

TEST_F(ServiceControlTest, FailuresRecordTheSystemsText) {
  struct Case {
    const char* machine;
    const char* service;
    const char* text;
  };
  const Case cases[] = {
      {"LOCKED01", "RemoteRegistry", "Access is denied."},
      {"OFFLINE01", "RemoteRegistry", "The RPC server is unavailable."},
      {"NOSUCHPC", "RemoteRegistry", "The RPC server is unavailable."},
      {"XP01", "NoSuchService", "The specified service does not exist as an installed service."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    // Each case starts from the marked record. Afterwards the text is the system's, while the code
    // stays at the marked 0xE0020001, so these failures replace the text only.
    MarkLastError();
    EXPECT_FALSE(IsServiceRunning(platform_, c.machine, c.service));
    EXPECT_EQ(GetLastErrorText(), c.text);
    EXPECT_EQ(GetLastErrorCode(), 0xE0020001u);
    // Failure paths must close the manager handle as well; this is checked per case, not only at
    // TearDown.
    EXPECT_EQ(services_->OpenHandles(), 0);
  }
}

TEST_F(ServiceControlTest, StoppedRemoteRegistryIsStartedAndThenRuns) {
  {
    // The enclosing block ends the object's life and closes its handles before the free functions
    // run against the same machine.
    TVktService service(platform_, "XP02");
    ASSERT_TRUE(service.OpenService("RemoteRegistry"));
    EXPECT_EQ(service.GetState(), 1u);
    EXPECT_EQ(service.LastErrorText(), "");
  }
  // Stopped is an answer, not a failure: nothing is recorded.
  MarkLastError();
  EXPECT_FALSE(IsServiceRunning(platform_, "XP02", "RemoteRegistry"));
  EXPECT_EQ(GetLastErrorText(), "untouched");

  // Its registry cannot be read, so the service is not even asked.
  const auto before = Counts("XP02")[Facility::Services];
  EXPECT_FALSE(IsRemoteRegistryRunning(platform_, "XP02"));
  EXPECT_EQ(Counts("XP02")[Facility::Services], before);

  // The machine may be given with its leading backslashes; here "\\XP02" and "XP02" name the same
  // machine.
  EXPECT_TRUE(StartRemoteService(platform_, "\\\\XP02", "RemoteRegistry"));
  EXPECT_TRUE(IsServiceRunning(platform_, "XP02", "RemoteRegistry"));
  EXPECT_TRUE(IsRemoteRegistryRunning(platform_, "XP02"));
}

TEST_F(ServiceControlTest, RefusedStartStillAnswersTrue) {
  struct Case {
    const char* machine;
    const char* services;
    const char* text;
  };
  const Case cases[] = {
      {"W2K01", R"("RemoteRegistry": {"state": "stopped", "start": "refused"})",
       "The service did not respond to the start or control request in a timely fashion."},
      {"VISTA01", R"("RemoteRegistry": {"state": "stopped", "start": "denied"})",
       "Access is denied."},
      {"XP01", R"("RemoteRegistry": {"state": "disabled"})",
       "The service cannot be started, either because it is disabled or because it has no "
       "enabled devices associated with it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    // ChangeMachine reloads the lab with this case's service script and builds a new services_, so
    // handle counts start again per case. The previous case's TVktService has already been
    // destroyed with its handles closed.
    ChangeMachine(c.machine, std::string("\"services\": {") + c.services + "}");
    // The free function answers true even when the start is refused or denied, or the service is
    // disabled; only the object's Start reports the failure and its text.
    EXPECT_TRUE(StartRemoteService(platform_, c.machine, "RemoteRegistry"));
    EXPECT_FALSE(IsServiceRunning(platform_, c.machine, "RemoteRegistry"));
    TVktService service(platform_, c.machine);
    ASSERT_TRUE(service.OpenService("RemoteRegistry"));
    EXPECT_FALSE(service.Start());
    EXPECT_EQ(service.LastErrorText(), c.text);
  }
}

TEST_F(ServiceControlTest, StartOfAServiceThatCannotBeReachedIsStillTrue) {
  // All three answer true: a service already running, a manager that cannot be opened, and a
  // service that does not exist.
  EXPECT_TRUE(StartRemoteService(platform_, "XP01", "RemoteRegistry"));  // already running
  EXPECT_TRUE(StartRemoteService(platform_, "LOCKED01", "RemoteRegistry"));
  EXPECT_TRUE(StartRemoteService(platform_, "XP01", "NoSuchService"));
}

TEST_F(ServiceControlTest, ExceptionInsideStartBecomesFalse) {
  services_->throwOnOpen = true;
  // An exception thrown by the backend is caught and turned into false, the only false answer
  // StartRemoteService gives in these tests.
  EXPECT_FALSE(StartRemoteService(platform_, "XP02", "RemoteRegistry"));
}

TEST_F(ServiceControlTest, Nt4HasNoServiceToAsk) {
  lab_->ResetCounts();
  // On NT4 there is no service to ask: the registry is read, and the answer is true with no
  // service call.
  EXPECT_TRUE(IsRemoteRegistryRunning(platform_, "NT4SRV"));
  EXPECT_EQ(lab_->Counts("NT4SRV")[Facility::Services], 0u);
  EXPECT_GT(lab_->Counts("NT4SRV")[Facility::Registry], 0u);
}

TEST_F(ServiceControlTest, RemoteRegistryCheckFollowsTheOsKind) {
  struct Case {
    const char* version;
    bool running;
    bool asksService;
  };
  // Version 4.0 answers true from the registry alone; 5.0 through 6.1 ask the service, which runs
  // on XP01; any other version, such as 3.51, 5.3 or 10.0, answers false without asking.
  const Case cases[] = {
      {"4.0", true, false},   {"5.0", true, true},   {"5.1", true, true},
      {"5.2", true, true},    {"6.0", true, true},   {"6.1", true, true},
      {"3.51", false, false}, {"5.3", false, false}, {"10.0", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    SetCurrentVersion("XP01", c.version);
    // Counts are reset per case, so each case sees only its own calls.
    lab_->ResetCounts();
    EXPECT_EQ(IsRemoteRegistryRunning(platform_, "XP01"), c.running);
    EXPECT_EQ(lab_->Counts("XP01")[Facility::Services] > 0, c.asksService);
  }
}

TEST_F(ServiceControlTest, RegistryThatCannotBeReadIsNotRunning) {
  for (const char* machine : {"LOCKED01", "OFFLINE01", "HOME01", "NOSUCHPC"}) {
    lab_->ResetCounts();
    EXPECT_FALSE(IsRemoteRegistryRunning(platform_, machine)) << machine;
    // TotalCounts covers every machine, so an unreadable registry must lead to no service call
    // anywhere.
    EXPECT_EQ(lab_->TotalCounts()[Facility::Services], 0u) << machine;
  }
  // After the failing machines, machines with a readable registry still answer true.
  EXPECT_TRUE(IsRemoteRegistryRunning(platform_, "W2K01"));
  EXPECT_TRUE(IsRemoteRegistryRunning(platform_, "VISTA01"));
}

TEST_F(ServiceControlTest, WorkersAskInParallel) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        // Odd workers ask XP01 and even ones VISTA01; six workers make 20 passes each, 120 in all,
        // and each pass has two calls that must succeed and one that must fail.
        if (!IsServiceRunning(platform_, t % 2 ? "XP01" : "VISTA01", "RemoteRegistry")) ++wrong;
        if (IsServiceRunning(platform_, "LOCKED01", "RemoteRegistry")) ++wrong;
        if (!IsRemoteRegistryRunning(platform_, "NT4SRV")) ++wrong;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);
  // The record read here on the test thread holds the LOCKED01 text, so the successful calls made
  // around and after those failures left it alone.
  EXPECT_EQ(GetLastErrorText(), "Access is denied.");
}

}  // namespace
}  // namespace lw::adminlib::test
