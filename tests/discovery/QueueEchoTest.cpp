#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adminlib/LastError.h"
#include "discovery/Ping.h"
#include "discovery/QueueEcho.h"
#include "platform/lab/Lab.h"
#include "tests/support/TestSupport.h"

namespace lw::discovery {
namespace {

using platform::lab::Facility;
using Clock = std::chrono::steady_clock;

// The fixture lab answering ping and lookups itself; run from ADMINPC.
class QueueEchoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lab_ = platform::lab::Lab::Load(lw::test::FixturePath("lab-basic"));
    platform_.icmp = lab_->CreateIcmp();
    platform_.resolver = lab_->CreateResolver();
    platform_.lab = lab_;
  }

  /// The answer and the last error PingHost gives for `host`, asked through the queue's echo
  /// or without it.
  std::pair<bool, std::string> Ping(QueueEcho* echo, const std::string& host,
                                    std::uint32_t timeoutMs = 3000) {
    adminlib::SetLastErrorText("before", false, 1);
    const bool answered = PingQueuedHost(platform_, echo, host, timeoutMs);
    return {answered,
            std::to_string(adminlib::GetLastErrorCode()) + " " + adminlib::GetLastErrorText()};
  }

  std::shared_ptr<platform::lab::Lab> lab_;
  platform::Platform platform_;
};

// A worker that takes its machine's result from the queue's echo answers, and leaves behind, what
// its own echo would have: answered, timed out, or a name that does not resolve with the lookup's
// own text. It sends no echo of its own.
TEST_F(QueueEchoTest, ATakenResultAnswersAsTheWorkersOwnEcho) {
  const std::vector<std::string> hosts = {"XP01",       "\\\\VISTA01", "OFFLINE01",
                                          "NOSUCHHOST", "10.20.0.13",  "10.99.0.1"};
  std::vector<std::pair<bool, std::string>> own;
  for (const std::string& host : hosts)
    own.push_back(Ping(nullptr, host));

  lab_->ResetCounts();
  QueueEcho echo(platform_, hosts, 3000);
  for (std::size_t i = 0; i < hosts.size(); ++i)
    EXPECT_EQ(Ping(&echo, hosts[i]), own[i]) << hosts[i];
  EXPECT_EQ(lab_->TotalCounts()[Facility::Icmp], 0u) << "no worker sent an echo of its own";
  EXPECT_EQ(lab_->BulkEchoes(), 4u) << "one echo to each machine of the lab";
  EXPECT_EQ(own[0], std::make_pair(true, std::string("1 before")));
  EXPECT_FALSE(own[2].first);
  EXPECT_NE(own[3].second, own[2].second) << "a lookup failure keeps its own text";
}

// Each queued entry has its own result: a machine queued twice is answered twice, and an entry
// the queue never had (added during the run) is pinged as usual.
TEST_F(QueueEchoTest, EveryEntryIsTakenOnceAndOthersPingThemselves) {
  QueueEcho echo(platform_, {"XP01", "XP01"}, 3000);
  EXPECT_TRUE(echo.Take("XP01").has_value());
  EXPECT_TRUE(echo.Take("xp01").has_value());
  EXPECT_FALSE(echo.Take("XP01").has_value());
  EXPECT_FALSE(echo.Take("VISTA01").has_value());
  lab_->ResetCounts();
  EXPECT_TRUE(PingQueuedHost(platform_, &echo, "VISTA01", 3000));
  EXPECT_EQ(lab_->Counts("VISTA01")[Facility::Icmp], 1u);
  // A caller with another time-out is not served by this echo.
  EXPECT_TRUE(PingQueuedHost(platform_, &echo, "XP01", 2000));
  EXPECT_EQ(lab_->Counts("XP01")[Facility::Icmp], 1u);
}

// A result older than the time-out says nothing about the machine now: the worker pings itself.
// Until then, one that is still on its way is waited for, not sent again.
TEST_F(QueueEchoTest, AResultOlderThanTheTimeOutIsNotUsed) {
  lab_->SetTimeScale(1);  // OFFLINE01's silence lasts the whole 200 ms
  QueueEcho echo(platform_, {"OFFLINE01", "XP01", "XP02"}, 200);
  const auto start = Clock::now();
  const auto silent = echo.Take("OFFLINE01");
  ASSERT_TRUE(silent.has_value());
  EXPECT_EQ(silent->kind, EchoResult::Kind::NoAnswer);
  EXPECT_EQ(silent->status, platform::kIpReqTimedOut);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(190)) << "it waited for the echo";
  ASSERT_TRUE(echo.Take("XP01").has_value());

  echo.Stop();  // no round refreshes XP02 any more
  std::this_thread::sleep_for(std::chrono::milliseconds(450));
  EXPECT_FALSE(echo.Take("XP02").has_value()) << "its answer is older than the time-out";
}

// Machines far down a long queue are echoed again as the run comes near them, so their results
// are fresh when their workers take them.
TEST_F(QueueEchoTest, TheNextMachinesAreEchoedAgainAsTheRunGoesOn) {
  std::vector<std::string> hosts(300, "XP01");
  hosts[299] = "OFFLINE01";
  QueueEcho echo(platform_, hosts, 1000);
  for (int i = 0; i < 299; ++i) {
    ASSERT_TRUE(echo.Take("XP01").has_value()) << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
  }
  const auto result = echo.Take("OFFLINE01");
  ASSERT_TRUE(result.has_value()) << "the last machine's result was kept fresh";
  EXPECT_EQ(result->kind, EchoResult::Kind::NoAnswer);
  EXPECT_GT(lab_->BulkEchoes(), 300u);
}

// A platform without bulk echo (or a process that may not send ICMP) leaves every worker to its
// own ping.
TEST_F(QueueEchoTest, WithoutBulkEchoEveryWorkerPings) {
  class OneByOne : public platform::Icmp {
   public:
    explicit OneByOne(std::shared_ptr<platform::Icmp> inner) : inner_(std::move(inner)) {}
    platform::WinError Open(platform::IcmpHandle* handle) override { return inner_->Open(handle); }
    std::uint32_t SendEcho(platform::IcmpHandle handle, std::uint32_t address,
                           std::span<const std::uint8_t> data, std::uint32_t timeoutMs,
                           platform::EchoReply* reply) override {
      return inner_->SendEcho(handle, address, data, timeoutMs, reply);
    }
    platform::WinError Close(platform::IcmpHandle handle) override { return inner_->Close(handle); }

   private:
    std::shared_ptr<platform::Icmp> inner_;
  };
  platform_.icmp = std::make_shared<OneByOne>(platform_.icmp);
  QueueEcho echo(platform_, {"XP01", "OFFLINE01"}, 3000);
  lab_->ResetCounts();
  EXPECT_EQ(Ping(&echo, "XP01").first, true);
  EXPECT_EQ(Ping(&echo, "OFFLINE01").first, false);
  EXPECT_EQ(lab_->TotalCounts()[Facility::Icmp], 2u);

  std::vector<std::size_t> answered;
  EchoEach(platform_, {"OFFLINE01", "XP01", "NOSUCHHOST", "VISTA01"}, 3000,
           [&](std::size_t i) { answered.push_back(i); }, {});
  EXPECT_EQ(answered, (std::vector<std::size_t>{1, 3}));
}

// The list dialogs' echo: every host at once, each that answers told once, whatever the order of
// the answers.
TEST_F(QueueEchoTest, EchoEachTellsTheHostsThatAnswer) {
  lab_->SetTimeScale(1);
  std::vector<std::size_t> answered;
  const auto start = Clock::now();
  EchoEach(platform_, {"OFFLINE01", "VISTA01", "NOSUCHHOST", "XP01", "10.20.0.13"}, 300,
           [&](std::size_t i) { answered.push_back(i); }, {});
  const auto took = Clock::now() - start;
  EXPECT_EQ(answered, (std::vector<std::size_t>{3, 4, 1})) << "in the order of their round trips";
  EXPECT_GE(took, std::chrono::milliseconds(290)) << "OFFLINE01 was given the whole time-out";
  EXPECT_LT(took, std::chrono::milliseconds(1500)) << "once, for all of them";
}

}  // namespace
}  // namespace lw::discovery
