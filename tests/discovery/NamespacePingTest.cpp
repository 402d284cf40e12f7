#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "adminlib/ErrorCodes.h"
#include "adminlib/LastError.h"
#include "discovery/InetAddress.h"
#include "discovery/Ping.h"
#include "platform/posix/PosixIcmp.h"
#include "platform/posix/PosixResolver.h"
#include "tests/discovery/EchoTestNetwork.h"

namespace lw::discovery {
namespace {

using platform::posix::PosixIcmp;
using test::EchoTestNetwork;
using Clock = std::chrono::steady_clock;

std::uint32_t Address(const char* text) {
  return *ParseInetAddress(text);
}

// Real echoes inside a network of the test's own, through either kind of ICMP socket.
class NamespacePingTest : public ::testing::TestWithParam<PosixIcmp::SocketKind> {
 protected:
  void SetUp() override {
    std::string skipReason;
    network_ = EchoTestNetwork::Create(&skipReason);
    if (!network_) GTEST_SKIP() << skipReason;
    icmp_ = std::make_shared<PosixIcmp>(GetParam());
    platform_.icmp = icmp_;
    platform_.resolver = std::make_shared<platform::posix::PosixResolver>();
    adminlib::SetLastErrorText("before", false, 1);
  }

  /// PingHost from the near side.
  bool PingFromNear(const char* host, std::uint32_t timeoutMs) {
    bool answered = false;
    network_->RunInNear([&] {
      platform::IcmpHandle probe = platform::kNoIcmpHandle;
      ASSERT_EQ(icmp_->Open(&probe), platform::kErrorSuccess);
      EXPECT_EQ(icmp_->KindOf(probe), GetParam());
      icmp_->Close(probe);
      answered = PingHost(platform_, host, timeoutMs);
    });
    return answered;
  }

  std::unique_ptr<EchoTestNetwork> network_;
  std::shared_ptr<PosixIcmp> icmp_;
  platform::Platform platform_;
};

TEST_P(NamespacePingTest, TheFarEndAnswersOnlyWhileItEchoes) {
  network_->SetFarEchoes(true);
  EXPECT_TRUE(PingFromNear(EchoTestNetwork::kFarAddress, 2000));
  EXPECT_EQ(adminlib::GetLastErrorText(), "before");

  network_->SetFarEchoes(false);
  const auto start = Clock::now();
  EXPECT_FALSE(PingFromNear(EchoTestNetwork::kFarAddress, 300));
  const auto waited = Clock::now() - start;
  EXPECT_EQ(adminlib::GetLastErrorCode(), adminlib::kVktErrorOwnText);
  EXPECT_EQ(adminlib::GetLastErrorText(), "Request timed out");
  EXPECT_GE(waited, std::chrono::milliseconds(290));
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
}

TEST_P(NamespacePingTest, AnUnreachableReportIsNoAnswer) {
  // Nobody holds the address: the near side's own stack reports the host unreachable.
  const auto start = Clock::now();
  EXPECT_FALSE(PingFromNear(EchoTestNetwork::kVacantAddress, 10000));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(9000)) << "the report, not a time-out";
  EXPECT_EQ(adminlib::GetLastErrorCode(), adminlib::kVktErrorOwnText);
  EXPECT_EQ(adminlib::GetLastErrorText(), "Destination host unreachable");

  network_->RunInNear([&] {
    platform::IcmpHandle handle = platform::kNoIcmpHandle;
    ASSERT_EQ(icmp_->Open(&handle), platform::kErrorSuccess);
    const std::vector<std::uint8_t> data(32, 'X');
    platform::EchoReply reply;
    EXPECT_EQ(
        icmp_->SendEcho(handle, Address(EchoTestNetwork::kVacantAddress), data, 10000, &reply), 1u);
    EXPECT_EQ(reply.status, platform::kIpDestHostUnreachable);
    EXPECT_EQ(reply.address, Address(EchoTestNetwork::kNearAddress)) << "reported by the near side";
    icmp_->Close(handle);
  });
}

std::string KindName(const ::testing::TestParamInfo<PosixIcmp::SocketKind>& kind) {
  return kind.param == PosixIcmp::SocketKind::Raw ? "Raw" : "Datagram";
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, NamespacePingTest,
                         ::testing::Values(PosixIcmp::SocketKind::Raw,
                                           PosixIcmp::SocketKind::Datagram),
                         KindName);

TEST(NamespaceIcmpRightsTest, WithoutRightsOpeningFailsWithAccessDeniedAndAHint) {
  std::string skipReason;
  auto network = EchoTestNetwork::Create(&skipReason);
  if (!network) GTEST_SKIP() << skipReason;
  // The far namespace keeps the kernel's default: datagram ICMP sockets for no group.
  network->RunInFar([] {
    platform::Platform platform;
    auto icmp = std::make_shared<PosixIcmp>(PosixIcmp::SocketKind::Datagram);
    platform.icmp = icmp;
    platform::IcmpHandle handle = platform::kNoIcmpHandle;
    EXPECT_EQ(icmp->Open(&handle), platform::kErrorAccessDenied);
    EXPECT_EQ(platform::GetThreadLastError(), platform::kErrorAccessDenied);
    EXPECT_EQ(handle, platform::kNoIcmpHandle);

    EXPECT_FALSE(PingHost(platform, "127.0.0.1", 100));
    EXPECT_EQ(adminlib::GetLastErrorCode(), platform::kErrorAccessDenied);
    EXPECT_EQ(adminlib::GetLastErrorText(), "Access is denied.");

    const std::string hint = PosixIcmp::PermissionHint();
    EXPECT_NE(hint.find("net.ipv4.ping_group_range (now \"1 0\")"), std::string::npos) << hint;
  });
}

}  // namespace
}  // namespace lw::discovery
