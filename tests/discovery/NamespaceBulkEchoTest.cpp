#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "discovery/InetAddress.h"
#include "platform/posix/PosixIcmp.h"
#include "tests/discovery/EchoTestNetwork.h"

namespace lw::discovery {
namespace {

using platform::posix::PosixIcmp;
using test::EchoTestNetwork;
using Clock = std::chrono::steady_clock;

struct Told {
  int times = 0;
  platform::EchoReply reply;
};

// Real bulk echoes from one socket of either kind, inside a network of the test's own.
class NamespaceBulkEchoTest : public ::testing::TestWithParam<PosixIcmp::SocketKind> {
 protected:
  void SetUp() override {
    std::string skipReason;
    network_ = EchoTestNetwork::Create(&skipReason);
    if (!network_) GTEST_SKIP() << skipReason;
  }

  /// SendEchoes from the near side: what each request was told, and how long it took.
  std::vector<Told> EchoFromNear(const std::vector<std::uint32_t>& addresses,
                                 std::uint32_t timeoutMs, Clock::duration* took) {
    std::vector<Told> told(addresses.size());
    network_->RunInNear([&] {
      PosixIcmp icmp(GetParam());
      const std::array<std::uint8_t, 32> data = [] {
        std::array<std::uint8_t, 32> bytes;
        bytes.fill('X');
        return bytes;
      }();
      const auto start = Clock::now();
      ASSERT_EQ(icmp.SendEchoes(addresses, data, timeoutMs,
                                [&](std::size_t i, const platform::EchoReply& reply) {
                                  ++told[i].times;
                                  told[i].reply = reply;
                                },
                                {}),
                platform::kErrorSuccess);
      *took = Clock::now() - start;
    });
    return told;
  }

  std::unique_ptr<EchoTestNetwork> network_;
};

// Ten thousand loopback addresses at once: every request answered, once, by its own address,
// well within two seconds.
TEST_P(NamespaceBulkEchoTest, TenThousandLoopbackAddressesAreAllMatched) {
  std::vector<std::uint32_t> addresses;
  for (std::uint32_t i = 0; i < 10000; ++i)
    addresses.push_back((127u << 24) | (1u << 16) | ((i / 250) << 8) | (1 + i % 250));
  Clock::duration took{};
  const std::vector<Told> told = EchoFromNear(addresses, 3000, &took);
  std::size_t answered = 0;
  for (std::size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(told[i].times, 1) << FormatInetAddress(addresses[i]);
    if (told[i].reply.status == platform::kIpSuccess && told[i].reply.address == addresses[i] &&
        told[i].reply.dataSize == 32) {
      ++answered;
    }
  }
  EXPECT_EQ(answered, addresses.size()) << "none lost, none matched to another address";
  EXPECT_LT(took, std::chrono::seconds(2));
}

// A machine that stays silent is told timed out after the time-out, beside the ones that answer.
TEST_P(NamespaceBulkEchoTest, SilentAddressesTimeOutBesideAnsweringOnes) {
  network_->SetFarEchoes(false);
  const std::uint32_t far = *ParseInetAddress(EchoTestNetwork::kFarAddress);
  const std::vector<std::uint32_t> addresses = {far, 0x7F000001, far, 0x7F000002};
  Clock::duration took{};
  const std::vector<Told> told = EchoFromNear(addresses, 300, &took);
  const std::uint32_t expected[] = {platform::kIpReqTimedOut, platform::kIpSuccess,
                                    platform::kIpReqTimedOut, platform::kIpSuccess};
  for (std::size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(told[i].times, 1) << i;
    EXPECT_EQ(told[i].reply.status, expected[i]) << i;
  }
  EXPECT_GE(took, std::chrono::milliseconds(290));
  EXPECT_LT(took, std::chrono::milliseconds(1500));

  network_->SetFarEchoes(true);
  const std::vector<Told> again = EchoFromNear({far, far}, 2000, &took);
  EXPECT_EQ(again[0].reply.status, platform::kIpSuccess);
  EXPECT_EQ(again[1].reply.status, platform::kIpSuccess);
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, NamespaceBulkEchoTest,
                         ::testing::Values(PosixIcmp::SocketKind::Raw,
                                           PosixIcmp::SocketKind::Datagram),
                         [](const ::testing::TestParamInfo<PosixIcmp::SocketKind>& kind) {
                           return kind.param == PosixIcmp::SocketKind::Raw ? "Raw" : "Datagram";
                         });

}  // namespace
}  // namespace lw::discovery
