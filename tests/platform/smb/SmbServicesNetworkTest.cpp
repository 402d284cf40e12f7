/*
 * Runs the SMB-backed Services against the live test network: it opens a remote service manager,
 * opens a service on it, reads its status and configuration, and checks that refusals and handle
 * misuse carry Windows error codes. Handles must be taken in order, a manager from OpenManager and
 * then a service from OpenService on that manager, and each is closed through the same Services
 * object; a handle closed once is refused the second time.
 */
#include <gtest/gtest.h>

#include "platform/smb/SmbServices.h"
#include "tests/platform/smb/SambaNetwork.h"

namespace lw::platform::smb {
namespace {

using test::SambaNetwork;

constexpr std::uint32_t kServiceQuery = 0x0005;  // SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS
// The service is opened with both query and start rights so Start can be tried on the same handle.
constexpr std::uint32_t kServiceStart = 0x0010;
constexpr std::uint32_t kManagerConnect = 0x0001;

std::shared_ptr<Services> ServicesAs(const SambaNetwork& network, const SmbCredential& credential) {
  return CreateSmbServices(std::make_shared<SmbClient>(network.Options(credential)));
}

TEST(SmbServicesNetworkTest, ReadsTheRemoteRegistryServicesStateAndConfiguration) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  auto services = ServicesAs(network, network.administrator);
  ScHandle manager = kNoScHandle, service = kNoScHandle;
  ASSERT_EQ(services->OpenManager("\\\\" + network.machines[0], kManagerConnect, &manager),
            kErrorSuccess);
  ASSERT_EQ(
      services->OpenService(manager, "RemoteRegistry", kServiceQuery | kServiceStart, &service),
      kErrorSuccess);
  ServiceStatus status;
  ASSERT_EQ(services->QueryStatus(service, &status), kErrorSuccess);
  EXPECT_EQ(status.state, ServiceState::Running);
  ServiceConfig config;
  ASSERT_EQ(services->QueryConfig(service, &config), kErrorSuccess);
  EXPECT_FALSE(config.displayName.empty());
  // Samba refuses every start, a success path only the lab covers.
  EXPECT_EQ(services->Start(service), kErrorAccessDenied);

  // A failed OpenService leaves the manager usable, as the successful close of the manager below
  // shows.
  ScHandle missing = kNoScHandle;
  EXPECT_EQ(services->OpenService(manager, "NoSuchService", kServiceQuery, &missing),
            kErrorServiceDoesNotExist);
  EXPECT_EQ(services->Close(service), kErrorSuccess);
  EXPECT_EQ(services->Close(manager), kErrorSuccess);
  // A handle already closed is no longer known, so closing it again reports an invalid handle.
  EXPECT_EQ(services->Close(manager), kErrorInvalidHandle);
}

TEST(SmbServicesNetworkTest, RefusalsCarryTheCodesWindowsGives) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  SmbCredential wrongPassword = network.administrator;
  wrongPassword.password += "x";
  struct Case {
    const char* what;
    // A pointer, so the cases can refer to the local wrong-password copy and to the network's own
    // credential without copying either.
    const SmbCredential* credential;
    std::string machine;
    WinError expected;
  };
  const Case cases[] = {
      {"a wrong password", &wrongPassword, network.machines[0], kErrorLogonFailure},
      {"a machine that is down", &network.administrator, network.downMachine, kErrorBadNetPath},
      {"the local computer", &network.administrator, "", kErrorNotSupported},
  };
  for (const Case& c : cases) {
    // Labels any failure with the case, so a mismatch names which refusal went wrong.
    SCOPED_TRACE(c.what);
    ScHandle manager = kNoScHandle;
    // Each case builds its own Services, so the wrong-password client never carries over into the
    // next case.
    EXPECT_EQ(ServicesAs(network, *c.credential)->OpenManager(c.machine, kManagerConnect, &manager),
              c.expected);
  }
}

}  // namespace
}  // namespace lw::platform::smb
