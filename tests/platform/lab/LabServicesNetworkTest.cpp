#include <chrono>
#include <thread>

#include "tests/platform/lab/LabFixture.h"

namespace lw::platform::lab {
namespace {

using LabServicesNetworkTest = LabFixture;

ServiceState StateOf(Services& services, const std::string& machine) {
  ScHandle manager = kNoScHandle, service = kNoScHandle;
  EXPECT_EQ(services.OpenManager(machine, kScManagerAllAccess, &manager), kErrorSuccess);
  EXPECT_EQ(services.OpenService(manager, "remoteregistry", kServiceAllAccess, &service),
            kErrorSuccess);
  ServiceStatus status;
  EXPECT_EQ(services.QueryStatus(service, &status), kErrorSuccess);
  services.Close(service);
  services.Close(manager);
  return status.state;
}

TEST_F(LabServicesNetworkTest, StartingAStoppedRemoteRegistryOpensTheRegistry) {
  HKey root = kNoKey;
  EXPECT_EQ(registry->ConnectRegistry("XP02", kHKeyLocalMachine, &root), kErrorBadNetPath);
  EXPECT_EQ(StateOf(*services, "XP02"), ServiceState::Stopped);

  ScHandle manager = kNoScHandle, service = kNoScHandle;
  ASSERT_EQ(services->OpenManager("XP02", kScManagerAllAccess, &manager), kErrorSuccess);
  ASSERT_EQ(services->OpenService(manager, "RemoteRegistry", kServiceAllAccess, &service),
            kErrorSuccess);
  ServiceConfig config;
  ASSERT_EQ(services->QueryConfig(service, &config), kErrorSuccess);
  EXPECT_EQ(config.displayName, "Remote Registry");
  EXPECT_EQ(services->Start(service), kErrorSuccess);
  EXPECT_EQ(services->Start(service), kErrorServiceAlreadyRunning);
  ScHandle missing = kNoScHandle;
  EXPECT_EQ(services->OpenService(manager, "NoSuchService", kServiceAllAccess, &missing),
            kErrorServiceDoesNotExist);
  services->Close(service);
  services->Close(manager);

  EXPECT_EQ(StateOf(*services, "XP02"), ServiceState::Running);
  EXPECT_EQ(registry->ConnectRegistry("XP02", kHKeyLocalMachine, &root), kErrorSuccess);
  registry->CloseKey(root);
}

TEST_F(LabServicesNetworkTest, StartRequestsThatFail) {
  const std::pair<const char*, WinError> cases[] = {
      {R"("state": "disabled")", kErrorServiceDisabled},
      {R"("state": "stopped", "start": "refused")", kErrorServiceRequestTimeout},
      {R"("state": "stopped", "start": "denied")", kErrorAccessDenied},
  };
  const std::string original = test::ReadText(folder / "lab.json");
  for (const auto& [behaviour, expected] : cases) {
    test::WriteText(folder / "lab.json", original);
    ChangeMachine("W2K01", std::string(R"("services": {"RemoteRegistry": {)") + behaviour + "}}");
    ScHandle manager = kNoScHandle, service = kNoScHandle;
    ASSERT_EQ(services->OpenManager("W2K01", kScManagerAllAccess, &manager), kErrorSuccess);
    ASSERT_EQ(services->OpenService(manager, "RemoteRegistry", kServiceAllAccess, &service),
              kErrorSuccess);
    EXPECT_EQ(services->Start(service), expected) << behaviour;
    services->Close(service);
    services->Close(manager);
    EXPECT_EQ(StateOf(*services, "W2K01"), ServiceState::Stopped) << behaviour;
  }
  ScHandle manager = kNoScHandle;
  EXPECT_EQ(services->OpenManager("OFFLINE01", kScManagerAllAccess, &manager),
            kErrorRpcServerUnavailable);
  EXPECT_EQ(services->OpenManager("LOCKED01", kScManagerAllAccess, &manager), kErrorAccessDenied);
}

TEST_F(LabServicesNetworkTest, BrowseListWalksProvidersDomainsAndMachines) {
  auto walk = [&](const NetResource* container) {
    EnumHandle handle = 0;
    EXPECT_EQ(network->OpenEnum(container, &handle), kErrorSuccess);
    std::vector<NetResource> entries;
    while (network->EnumResource(handle, 3, 32000, &entries) == kErrorSuccess) {
    }
    network->CloseEnum(handle);
    return entries;
  };
  const auto providers = walk(nullptr);
  ASSERT_EQ(providers.size(), 1u);
  EXPECT_EQ(providers[0].provider, "Microsoft Windows Network");
  const auto domains = walk(&providers[0]);
  ASSERT_EQ(domains.size(), 2u);
  EXPECT_EQ(domains[0].remoteName, "CORP");
  const auto machines = walk(&domains[0]);
  ASSERT_EQ(machines.size(), 9u);
  EXPECT_EQ(machines[1].remoteName, "\\\\XP01");
  EXPECT_EQ(machines[1].comment, "Accounting desk");
  EXPECT_EQ(machines[1].displayType, kResourceDisplayTypeServer);
}

TEST_F(LabServicesNetworkTest, ManagementCallsAnswerForTheAskedServer) {
  TimeOfDayInfo tod;
  ASSERT_EQ(netApi->RemoteTOD("\\\\XP01", &tod), kErrorSuccess);
  EXPECT_EQ(tod.timezoneMinutesWest, -60);
  EXPECT_GE(tod.year, 2024u);
  ASSERT_EQ(netApi->RemoteTOD("VISTA01", &tod), kErrorSuccess);
  EXPECT_EQ(tod.timezoneMinutesWest, -1);
  EXPECT_EQ(netApi->RemoteTOD("OFFLINE01", &tod), kErrorBadNetPath);

  std::string dc;
  ASSERT_EQ(netApi->GetDCName("", "", &dc), kErrorSuccess);
  EXPECT_EQ(dc, "\\\\DC01");
  EXPECT_EQ(netApi->GetDCName("HOME01", "", &dc), 2453u);

  std::vector<std::string> groups;
  std::uint32_t total = 0;
  // Global groups come from the server that keeps the account: the controller for the domain's.
  ASSERT_EQ(netApi->UserGetGroups("DC01", "mbrown", &groups, &total), kErrorSuccess);
  EXPECT_EQ(groups, (std::vector<std::string>{"Domain Users", "Helpdesk"}));
  EXPECT_EQ(netApi->UserGetGroups("XP01", "CORP\\mbrown", &groups, &total), kNerrUserNotFound);
  EXPECT_EQ(netApi->UserGetGroups("XP01", "mbrown", &groups, &total), kNerrUserNotFound);
  EXPECT_EQ(netApi->UserGetGroups("XP01", "Administrator", &groups, &total), kErrorSuccess);
  ASSERT_EQ(netApi->UserGetLocalGroups("LOCKED01", "CORP\\Workstation Admins", &groups, &total),
            kNerrUserNotFound);  // a group is no user
  ASSERT_EQ(netApi->UserGetLocalGroups("XP01", "Administrator", &groups, &total), kErrorSuccess);
  EXPECT_EQ(groups, (std::vector<std::string>{"Administrators"}));

  std::vector<TransportInfo> transports;
  ASSERT_EQ(netApi->WkstaTransportEnum("XP01", &transports), kErrorSuccess);
  ASSERT_EQ(transports.size(), 2u);
  EXPECT_EQ(transports[0].address, "000C29A1B2C3");
  EXPECT_EQ(transports[0].qualityOfService, 65535u);

  std::string text;
  ASSERT_TRUE(netApi->NetMessageText(2221, &text));
  EXPECT_EQ(text, "The user name could not be found.\r\n");
}

TEST_F(LabServicesNetworkTest, NT4HasNoRemoteRegistryServiceYetServesItsRegistry) {
  ScHandle manager = kNoScHandle, service = kNoScHandle;
  ASSERT_EQ(services->OpenManager("NT4SRV", kScManagerAllAccess, &manager), kErrorSuccess);
  EXPECT_EQ(services->OpenService(manager, "RemoteRegistry", kServiceAllAccess, &service),
            kErrorServiceDoesNotExist);
  services->Close(manager);
  HKey root = kNoKey;
  EXPECT_EQ(registry->ConnectRegistry("NT4SRV", kHKeyLocalMachine, &root), kErrorSuccess);
  registry->CloseKey(root);
}

TEST_F(LabServicesNetworkTest, AStartedServiceIsPendingForItsStartDelay) {
  ChangeMachine("W2K01",
                R"("services": {"RemoteRegistry": {"state": "stopped", "startDelayMs": 300}})");
  ScHandle manager = kNoScHandle, service = kNoScHandle;
  ASSERT_EQ(services->OpenManager("W2K01", kScManagerAllAccess, &manager), kErrorSuccess);
  ASSERT_EQ(services->OpenService(manager, "RemoteRegistry", kServiceAllAccess, &service),
            kErrorSuccess);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(services->Start(service), kErrorSuccess);
  HKey root = kNoKey;
  const WinError whilePending = registry->ConnectRegistry("W2K01", kHKeyLocalMachine, &root);
  const ServiceState pending = StateOf(*services, "W2K01");
  const WinError startAgain = services->Start(service);
  if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(250)) {
    EXPECT_EQ(pending, ServiceState::StartPending);
    EXPECT_EQ(whilePending, kErrorBadNetPath);
    EXPECT_EQ(startAgain, kErrorServiceAlreadyRunning);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  EXPECT_EQ(StateOf(*services, "W2K01"), ServiceState::Running);
  EXPECT_EQ(registry->ConnectRegistry("W2K01", kHKeyLocalMachine, &root), kErrorSuccess);
  registry->CloseKey(root);
  services->Close(service);
  services->Close(manager);
}

TEST_F(LabServicesNetworkTest, ARegistryConnectionHoldsItsSessionUntilItsLastHandleCloses) {
  const std::string mbrown = "winter", locked = "L0cal!";
  const std::string user = "CORP\\mbrown", lockedAdmin = "LOCKED01\\Administrator";
  // The connection's pipe rides on a session under the identity: while a handle of the
  // connection is open, other credentials are refused and no cancel ends that session.
  HKey root = kNoKey, key = kNoKey;
  ASSERT_EQ(registry->ConnectRegistry("XP01", kHKeyLocalMachine, &root), kErrorSuccess);
  ASSERT_EQ(registry->OpenKey(root, "SOFTWARE", kKeyRead, &key), kErrorSuccess);
  EXPECT_EQ(network->AddConnection("\\\\XP01", &mbrown, user, 0), kErrorSessionCredentialConflict);
  EXPECT_EQ(network->CancelConnection("\\\\XP01", 0, true), kErrorNotConnected);
  registry->CloseKey(root);  // a key opened through the connection still holds it
  EXPECT_EQ(network->AddConnection("\\\\XP01", &mbrown, user, 0), kErrorSessionCredentialConflict);
  registry->CloseKey(key);
  EXPECT_EQ(network->AddConnection("\\\\XP01", &mbrown, user, 0), kErrorSuccess);
  EXPECT_EQ(network->CancelConnection("\\\\XP01", 0, true), kErrorSuccess);

  // A refused connection keeps no handle, so nothing holds its session; a machine that was not
  // reached has none either.
  ASSERT_EQ(registry->ConnectRegistry("LOCKED01", kHKeyLocalMachine, &root), kErrorAccessDenied);
  EXPECT_EQ(registry->ConnectRegistry("OFFLINE01", kHKeyLocalMachine, &root), kErrorBadNetPath);
  EXPECT_EQ(network->AddConnection("\\\\OFFLINE01", &locked, lockedAdmin, 0), kErrorBadNetPath);
  ASSERT_EQ(network->AddConnection("\\\\LOCKED01", &locked, lockedAdmin, 0), kErrorSuccess);
  // The registry connection rides on the logon's session; a forced cancel ends that session
  // under the open handle, and the identity's own rights count again.
  ASSERT_EQ(registry->ConnectRegistry("LOCKED01", kHKeyLocalMachine, &root), kErrorSuccess);
  EXPECT_EQ(network->CancelConnection("\\\\LOCKED01", 0, true), kErrorSuccess);
  EXPECT_EQ(registry->ConnectRegistry("LOCKED01", kHKeyLocalMachine, &key), kErrorAccessDenied);
  ASSERT_EQ(network->AddConnection("\\\\LOCKED01", &mbrown, user, 0), kErrorSuccess);
  registry->CloseKey(root);  // the old handle's end leaves the new session alone
  EXPECT_EQ(network->AddConnection("\\\\LOCKED01", &locked, lockedAdmin, 0),
            kErrorSessionCredentialConflict);
  EXPECT_EQ(network->CancelConnection("\\\\LOCKED01", 0, true), kErrorSuccess);

  // The same user may always log on beside the registry's session, which then is a connection
  // of its own that a cancel ends.
  ASSERT_EQ(registry->ConnectRegistry("W2K01", kHKeyLocalMachine, &root), kErrorSuccess);
  EXPECT_EQ(network->AddConnection("\\\\W2K01", nullptr, "", 0), kErrorSuccess);
  EXPECT_EQ(network->CancelConnection("\\\\W2K01", 0, true), kErrorSuccess);
  registry->CloseKey(root);
  EXPECT_EQ(network->AddConnection("\\\\W2K01", &mbrown, user, 0), kErrorSuccess);
  EXPECT_EQ(registry->ConnectRegistry("W2K01", kHKeyLocalMachine, &root), kErrorAccessDenied);
  EXPECT_EQ(network->CancelConnection("\\\\W2K01", 0, true), kErrorSuccess);
}

}  // namespace
}  // namespace lw::platform::lab
