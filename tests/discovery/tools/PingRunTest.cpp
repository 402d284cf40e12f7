#include <gtest/gtest.h>

#include <map>

#include "discovery/tools/PingRun.h"
#include "tests/discovery/FixtureLab.h"

namespace lw::discovery::test {
namespace {

TEST(PingRunTest, RoundsAndTheEndOfTheRun) {
  PingRun run;
  run.Start({7, 8});
  std::vector<int> rounds;
  for (int tick = 0; tick < 20 && run.Active(); ++tick) {
    const PingRun::Step step = run.Tick();
    if (step.kind != PingRun::Step::Round) continue;
    EXPECT_EQ(step.percent, step.round * 100 / PingRun::kRounds);
    // A tick while the round is out does nothing.
    EXPECT_EQ(run.Tick().kind, PingRun::Step::Wait);
    rounds.push_back(step.round);
    run.RoundDone();
  }
  EXPECT_EQ(rounds, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(run.Active());

  run.Start({});
  EXPECT_EQ(run.Tick().kind, PingRun::Step::Ended);
  run.Start({1});
  EXPECT_EQ(run.Tick().kind, PingRun::Step::Round);
  run.Stop();
  EXPECT_EQ(run.Tick().kind, PingRun::Step::Ended);
}

TEST(PingRunTest, ResultLinesAndTheirPreview) {
  EXPECT_EQ(EchoLine({false, 56, "10.0.0.1", 3, {}}), "Received 56 bytes from 10.0.0.1 in 3 msecs");
  EXPECT_EQ(EchoLine({true, 0, "10.0.0.9", 0, "Request timed out"}),
            "Cannot ping host (10.0.0.9) : Request timed out");
  std::string text = AppendResultLine("", kUnknownHostLine);
  EXPECT_EQ(text, "Unknown Host ");
  text = AppendResultLine(text, "Received 56 bytes from 10.0.0.1 in 3 msecs");
  EXPECT_EQ(text, "Unknown Host \r\nReceived 56 bytes from 10.0.0.1 in 3 msecs");
  EXPECT_EQ(PreviewLine(text), "Unknown Host , Received 56 bytes from 10.0.0.1 in 3 msecs");
}

/// The lab's ICMP without its bulk echo, as a platform that has none.
class SingleEchoIcmp : public platform::Icmp {
 public:
  explicit SingleEchoIcmp(std::shared_ptr<platform::Icmp> lab) : lab_(std::move(lab)) {}
  platform::WinError Open(platform::IcmpHandle* handle) override { return lab_->Open(handle); }
  std::uint32_t SendEcho(platform::IcmpHandle handle, std::uint32_t address,
                         std::span<const std::uint8_t> data, std::uint32_t timeoutMs,
                         platform::EchoReply* reply) override {
    ++singleEchoes;
    return lab_->SendEcho(handle, address, data, timeoutMs, reply);
  }
  platform::WinError Close(platform::IcmpHandle handle) override { return lab_->Close(handle); }
  int singleEchoes = 0;

 private:
  std::shared_ptr<platform::Icmp> lab_;
};

TEST(PingRunTest, ARoundLooksUpOnceAndEchoesEveryMachine) {
  lw::test::TempDir temp;
  auto platform = LoadFixtureLab(temp.path() / "lab", temp.path() / "config");
  EXPECT_EQ(LookUpHost(*platform, "XP01"), "10.20.0.11");
  EXPECT_EQ(LookUpHost(*platform, "NOSUCHHOST"), "");
  auto single = std::make_shared<SingleEchoIcmp>(platform->icmp);

  for (const bool bulk : {true, false}) {
    SCOPED_TRACE(bulk ? "bulk echo" : "one by one");
    if (!bulk) platform->icmp = single;
    std::vector<PingTarget> targets{
        {"XP01", {}, false}, {"NOSUCHHOST", {}, false}, {"OFFLINE01", {}, false}};
    std::map<std::size_t, std::vector<std::string>> lines;
    const auto line = [&](std::size_t at, std::string text) { lines[at].push_back(text); };
    for (int round = 0; round < 2; ++round)
      PingRound(*platform, targets, line, [] { return false; });
    // The unknown host is told once and then left out; the others answer each round.
    EXPECT_EQ(lines[1], std::vector<std::string>{"Unknown Host "});
    EXPECT_TRUE(targets[1].unknown);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(lines[0][0].rfind("Received 56 bytes from 10.20.0.11 in ", 0), 0u) << lines[0][0];
    EXPECT_EQ(lines[2],
              std::vector<std::string>(2, "Cannot ping host (10.20.0.14) : Request timed out"));
  }
  EXPECT_EQ(single->singleEchoes, 4);

  // Stopped before it starts, a round sends nothing and tells nothing.
  std::vector<PingTarget> targets{{"XP01", {}, false}};
  int told = 0;
  PingRound(
      *platform, targets, [&](std::size_t, std::string) { ++told; }, [] { return true; });
  EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace lw::discovery::test
