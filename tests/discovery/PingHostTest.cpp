#include <gtest/gtest.h>

#include <memory>

#include "adminlib/ErrorCodes.h"
#include "adminlib/LastError.h"
#include "discovery/Ping.h"
#include "discovery/WindowsSockets.h"
#include "tests/adminlib/ProgramLogFixture.h"
#include "tests/discovery/FakeNetwork.h"

namespace lw::discovery {
namespace {

using test::FakeIcmp;
using test::FakeResolver;

// PingHost against a fake ICMP facility and name service, with the program's log installed.
class PingHostTest : public adminlib::test::ProgramLogFixture {
 protected:
  void SetUp() override {
    ProgramLogFixture::SetUp();
    platform_.icmp = icmp_;
    platform_.resolver = resolver_;
    adminlib::SetLastErrorText("before", false, 1);
  }

  void ExpectRecord(std::uint32_t code, const std::string& text) {
    EXPECT_EQ(adminlib::GetLastErrorCode(), code);
    EXPECT_EQ(adminlib::GetLastErrorText(), text);
  }

  std::shared_ptr<FakeIcmp> icmp_ = std::make_shared<FakeIcmp>();
  std::shared_ptr<FakeResolver> resolver_ = std::make_shared<FakeResolver>();
};

TEST_F(PingHostTest, OnlyAnEchoReplyIsReachableAndEveryOtherOutcomeLeavesItsStatusText) {
  struct Case {
    std::uint32_t replies;
    std::uint32_t status;     // of the reply, when there is one
    std::uint32_t lastError;  // of the thread, when there is none
    bool reachable;
    const char* text;
  };
  const Case cases[] = {
      {1, platform::kIpSuccess, 0, true, "before"},
      // An ICMP error about the request is a reply, but the machine did not answer.
      {1, platform::kIpDestHostUnreachable, 0, false, "Destination host unreachable"},
      {1, platform::kIpDestNetUnreachable, 0, false, "Destination network unreachable"},
      {1, platform::kIpTtlExpiredTransit, 0, false, "TTL expired in transit"},
      {0, 0, platform::kIpReqTimedOut, false, "Request timed out"},
      {0, 0, platform::kIpGeneralFailure, false, "General failure"},
      {0, 0, 12345, false, "ICMP error #12345"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    adminlib::SetLastErrorText("before", false, 1);
    icmp_->echoes.clear();
    icmp_->replies = c.replies;
    icmp_->replyStatus = c.status;
    icmp_->lastErrorWithoutReply = c.lastError;

    EXPECT_EQ(PingHost(platform_, "10.20.0.11", 750), c.reachable);
    ExpectRecord(c.reachable ? 1 : adminlib::kVktErrorOwnText, c.text);
    ASSERT_EQ(icmp_->echoes.size(), 1u);
    EXPECT_EQ(icmp_->echoes[0].address, 0x0A14000Bu);
    EXPECT_EQ(icmp_->echoes[0].data, std::vector<std::uint8_t>(32, 'X'));
    EXPECT_EQ(icmp_->echoes[0].timeoutMs, 750u);
    EXPECT_TRUE(icmp_->openHandles.empty()) << "the handle is closed";
  }
  EXPECT_EQ(LogText(), "") << "nothing is logged unless logging is forced";
}

TEST_F(PingHostTest, NamesAreLookedUpWithoutTheirBackslashes) {
  EXPECT_TRUE(PingHost(platform_, "HOST01", 100));
  EXPECT_TRUE(PingHost(platform_, "\\\\HOST01", 100));
  EXPECT_EQ(resolver_->lookedUp, (std::vector<std::string>{"HOST01", "HOST01"}));
  ASSERT_EQ(icmp_->echoes.size(), 2u);
  EXPECT_EQ(icmp_->echoes[1].address, 0x0A000001u);

  std::string address;
  EXPECT_TRUE(ResolveHostAddress(platform_, "\\\\HOST01", &address));
  EXPECT_EQ(address, "10.0.0.1");
}

TEST_F(PingHostTest, AFailedLookupOrHandleSendsNothingAndRecordsItsCode) {
  EXPECT_FALSE(PingHost(platform_, "NOSUCH", 100));
  ExpectRecord(11001, "No such host is known.");
  EXPECT_EQ(icmp_->opened, 0);

  // A name that resolves to what inet_addr cannot read as an address.
  resolver_->knownAddress = 0xFFFFFFFF;
  EXPECT_FALSE(PingHost(platform_, "HOST01", 100));
  EXPECT_EQ(adminlib::GetLastErrorCode(), platform::kErrorHostUnreachable);
  EXPECT_EQ(icmp_->opened, 0);

  icmp_->openError = platform::kErrorAccessDenied;
  EXPECT_FALSE(PingHost(platform_, "10.0.0.1", 100));
  ExpectRecord(5, "Access is denied.");
  EXPECT_TRUE(icmp_->echoes.empty());
}

TEST_F(PingHostTest, ForcedLoggingTracesASuccessfulEcho) {
  WithForceLog();
  adminlib::ResetForceLogForTesting();
  EXPECT_TRUE(PingHost(platform_, "10.0.0.1", 100));
  EXPECT_NE(LogText().find("Trace,IcmpSendEcho returned OK\r\n"), std::string::npos) << LogText();
}

TEST_F(PingHostTest, SocketsStartOnceAsVersion11AndFailuresAreLogged) {
  EXPECT_TRUE(StartWindowsSockets(platform_));
  StopWindowsSockets(platform_);
  EXPECT_EQ(resolver_->startedVersions, (std::vector<std::uint16_t>{0x0101}));
  EXPECT_EQ(LogText(), "");

  resolver_->startupError = 10092;
  resolver_->cleanupError = 10093;
  EXPECT_FALSE(StartWindowsSockets(platform_));
  StopWindowsSockets(platform_);
  EXPECT_EQ(LogText(),
            "Error,WSAStartup(v1.1) Failed: \"The version of Windows Sockets support requested is "
            "not provided by this particular Windows Sockets implementation.\"\r\n"
            "Error,Unable to perform WSACleanup\r\n");
}

TEST_F(PingHostTest, ASessionReleasesOnlyAStartThatSucceeded) {
  resolver_->cleanupError = 10093;
  { WindowsSocketsSession session(platform_); }
  EXPECT_EQ(LogText(), "Error,Unable to perform WSACleanup\r\n");

  resolver_->startupError = 10091;
  {
    WindowsSocketsSession session(platform_);
    EXPECT_FALSE(session.started());
  }
  EXPECT_EQ(LogText(),
            "Error,Unable to perform WSACleanup\r\n"
            "Error,WSAStartup(v1.1) Failed: \"Indicates that the underlying network subsystem is "
            "not ready for network communication.\"\r\n");
}

}  // namespace
}  // namespace lw::discovery
