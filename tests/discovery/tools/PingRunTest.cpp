#include <gtest/gtest.h>

#include "discovery/tools/PingRun.h"
#include "tests/discovery/FixtureLab.h"

namespace lw::discovery::test {
namespace {

/// Runs ticks until the run ends, answering each request with an echo (or a failed lookup for
/// the IDs in `unknown`); answers the IDs pinged, in order, and the lines given.
std::pair<std::vector<std::int32_t>, std::vector<std::string>> Drive(
    PingRun& run, const std::vector<std::int32_t>& unknown) {
  std::vector<std::int32_t> pinged;
  std::vector<std::string> lines;
  for (int tick = 0; tick < 100; ++tick) {
    const PingRun::Step step = run.Tick();
    if (step.kind == PingRun::Step::Ended) return {pinged, lines};
    if (step.kind != PingRun::Step::Ping) continue;
    pinged.push_back(step.id);
    if (std::find(unknown.begin(), unknown.end(), step.id) != unknown.end())
      lines.push_back(run.LookupFailed());
    else
      lines.push_back(run.EchoDone({false, 56, "10.0.0.1", 3, {}}));
  }
  ADD_FAILURE() << "the run did not end";
  return {pinged, lines};
}

TEST(PingRunTest, RequestsPerMachineAndTheEndOfTheRun) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> ids;
    std::vector<std::int32_t> unknown;
    std::vector<std::int32_t> pinged;
  };
  const Case cases[] = {
      {"the first machine three requests, later ones four", {7, 8}, {}, {7, 7, 7, 8, 8, 8, 8}},
      {"one unknown host: one lookup, then the end", {5}, {5}, {5}},
      {"an unknown host between known ones", {1, 2, 3}, {2}, {1, 1, 1, 2, 3, 3, 3, 3}},
      {"nothing to ping", {}, {}, {}},
  };
  for (const Case& c : cases) {
    PingRun run;
    run.Start(c.ids);
    const auto [pinged, lines] = Drive(run, c.unknown);
    EXPECT_EQ(pinged, c.pinged) << c.name;
    EXPECT_FALSE(run.Active()) << c.name;
    EXPECT_FALSE(run.Outstanding()) << c.name;
  }
}

TEST(PingRunTest, ATickWaitsForTheOutstandingRequest) {
  PingRun run;
  run.Start({1});
  EXPECT_EQ(run.Tick().kind, PingRun::Step::Ping);
  EXPECT_EQ(run.Tick().kind, PingRun::Step::Wait);
  EXPECT_EQ(run.EchoDone({true, 0, "10.0.0.9", 0, "Request timed out"}),
            "Cannot ping host (10.0.0.9) : Request timed out");
  EXPECT_EQ(run.Tick().kind, PingRun::Step::Ping);
  run.Stop();
  EXPECT_EQ(run.Tick().kind, PingRun::Step::Ended);
}

TEST(PingRunTest, ResultLinesAndTheirPreview) {
  std::string text = AppendResultLine("", "Unknown Host ");
  EXPECT_EQ(text, "Unknown Host ");
  text = AppendResultLine(text, "Received 56 bytes from 10.0.0.1 in 3 msecs");
  EXPECT_EQ(text, "Unknown Host \r\nReceived 56 bytes from 10.0.0.1 in 3 msecs");
  EXPECT_EQ(PreviewLine(text), "Unknown Host , Received 56 bytes from 10.0.0.1 in 3 msecs");
}

TEST(PingRunTest, LookupAndEchoOnTheLab) {
  lw::test::TempDir temp;
  auto platform = LoadFixtureLab(temp.path() / "lab", temp.path() / "config");
  EXPECT_EQ(LookUpHost(*platform, "XP01"), "10.20.0.11");
  EXPECT_EQ(LookUpHost(*platform, "NOSUCHHOST"), "");

  PingRun run;
  const PingRun::Echo answered = EchoAddress(*platform, "10.20.0.11");
  EXPECT_FALSE(answered.failed);
  EXPECT_EQ(answered.dataSize, kRunEchoBytes);
  EXPECT_EQ(run.EchoDone(answered).rfind("Received 56 bytes from 10.20.0.11 in ", 0), 0u);
  const PingRun::Echo silent = EchoAddress(*platform, LookUpHost(*platform, "OFFLINE01"));
  EXPECT_EQ(run.EchoDone(silent), "Cannot ping host (10.20.0.14) : Request timed out");
}

}  // namespace
}  // namespace lw::discovery::test
