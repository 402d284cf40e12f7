#include <gtest/gtest.h>

#include <netdb.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "adminlib/LastError.h"
#include "discovery/Ping.h"
#include "platform/posix/PosixIcmp.h"
#include "platform/posix/PosixResolver.h"

namespace lw::discovery {
namespace {

using platform::posix::PosixIcmp;
using platform::posix::PosixResolver;

inline constexpr std::uint32_t kLoopback = 0x7F000001;

// The host's own ICMP and name service, pinging only this machine.
class PosixPingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_.icmp = icmp_;
    platform_.resolver = std::make_shared<PosixResolver>();
    platform::IcmpHandle probe = platform::kNoIcmpHandle;
    if (icmp_->Open(&probe) != platform::kErrorSuccess) {
      GTEST_SKIP() << "this process may not send ICMP echo: " << PosixIcmp::PermissionHint();
    }
    icmp_->Close(probe);
  }

  std::shared_ptr<PosixIcmp> icmp_ = std::make_shared<PosixIcmp>();
  platform::Platform platform_;
};

TEST_F(PosixPingTest, LoopbackAnswersByAddressAndByName) {
  EXPECT_TRUE(PingHost(platform_, "127.0.0.1", 2000));
  EXPECT_TRUE(PingHost(platform_, "localhost", 2000));
  EXPECT_TRUE(PingHost(platform_, "\\\\localhost", 2000));

  platform::IcmpHandle handle = platform::kNoIcmpHandle;
  ASSERT_EQ(icmp_->Open(&handle), platform::kErrorSuccess);
  const std::vector<std::uint8_t> data(32, 'X');
  platform::EchoReply reply;
  ASSERT_EQ(icmp_->SendEcho(handle, kLoopback, data, 2000, &reply), 1u);
  EXPECT_EQ(reply.status, platform::kIpSuccess);
  EXPECT_EQ(reply.address, kLoopback);
  EXPECT_EQ(reply.dataSize, 32u);
  EXPECT_GT(reply.ttl, 0u);
  EXPECT_LT(reply.roundTripMs, 1000u);
  EXPECT_EQ(icmp_->Close(handle), platform::kErrorSuccess);
}

TEST_F(PosixPingTest, EachHandleGetsItsOwnRepliesWhileManyPingAtOnce) {
  // Raw sockets see every reply of the host; each echo must still take only its own.
  std::atomic<int> answered{0};
  std::atomic<int> mismatched{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      platform::IcmpHandle handle = platform::kNoIcmpHandle;
      if (icmp_->Open(&handle) != platform::kErrorSuccess) return;
      const std::vector<std::uint8_t> data(16 + t, static_cast<std::uint8_t>('a' + t));
      for (int i = 0; i < 25; ++i) {
        platform::EchoReply reply;
        if (icmp_->SendEcho(handle, kLoopback, data, 2000, &reply) == 1) {
          ++answered;
          if (reply.dataSize != data.size() || reply.status != platform::kIpSuccess) ++mismatched;
        }
      }
      icmp_->Close(handle);
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(answered.load(), 8 * 25);
  EXPECT_EQ(mismatched.load(), 0);
}

TEST_F(PosixPingTest, MisuseOfHandlesAndDataIsRefused) {
  platform::EchoReply reply;
  const std::vector<std::uint8_t> data(32, 'X');
  EXPECT_EQ(icmp_->SendEcho(12345, kLoopback, data, 100, &reply), 0u);
  EXPECT_EQ(platform::GetThreadLastError(), platform::kErrorInvalidHandle);
  EXPECT_EQ(icmp_->Close(12345), platform::kErrorInvalidHandle);

  platform::IcmpHandle handle = platform::kNoIcmpHandle;
  ASSERT_EQ(icmp_->Open(&handle), platform::kErrorSuccess);
  const std::vector<std::uint8_t> tooMuch(65501, 'X');
  EXPECT_EQ(icmp_->SendEcho(handle, kLoopback, tooMuch, 100, &reply), 0u);
  EXPECT_EQ(platform::GetThreadLastError(), platform::kErrorInvalidParameter);
  EXPECT_EQ(icmp_->Close(handle), platform::kErrorSuccess);
}

TEST(PosixResolverTest, LooksUpTheLocalNamesBothWays) {
  PosixResolver resolver;
  std::uint32_t address = 0;
  EXPECT_EQ(resolver.NameToAddress("localhost", &address), platform::kErrorSuccess);
  EXPECT_EQ(address, kLoopback);
  EXPECT_EQ(resolver.NameToAddress("10.20.0.11", &address), platform::kErrorSuccess);
  EXPECT_EQ(address, 0x0A14000Bu);

  std::string name;
  EXPECT_EQ(resolver.AddressToName(kLoopback, &name), platform::kErrorSuccess);
  EXPECT_FALSE(name.empty());
}

TEST(PosixResolverTest, LookupFailuresAreWindowsSocketsCodes) {
  const std::pair<int, platform::WinError> cases[] = {
      {0, platform::kErrorSuccess},        {EAI_NONAME, platform::kWsaHostNotFound},
      {EAI_AGAIN, platform::kWsaTryAgain}, {EAI_FAIL, platform::kWsaNoRecovery},
      {EAI_NODATA, platform::kWsaNoData},  {EAI_MEMORY, platform::kErrorNotEnoughMemory},
  };
  for (const auto& [result, code] : cases)
    EXPECT_EQ(platform::posix::WinsockErrorFromLookup(result), code) << result;
}

TEST(PosixResolverTest, CleanUpNeedsAStart) {
  PosixResolver resolver;
  EXPECT_EQ(resolver.Cleanup(), 10093u);
  EXPECT_EQ(resolver.Startup(0x0000), 10092u);
  EXPECT_EQ(resolver.Startup(0x0101), platform::kErrorSuccess);
  EXPECT_EQ(resolver.Startup(0x0202), platform::kErrorSuccess);
  EXPECT_EQ(resolver.Cleanup(), platform::kErrorSuccess);
  EXPECT_EQ(resolver.Cleanup(), platform::kErrorSuccess);
  EXPECT_EQ(resolver.Cleanup(), 10093u);
}

}  // namespace
}  // namespace lw::discovery
