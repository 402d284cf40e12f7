#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/lab/LabFixture.h"

namespace lw::platform::lab {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kXp01 = 0x0A14000B;     // 10.20.0.11, rttMs 2
constexpr std::uint32_t kVista01 = 0x0A14000C;  // 10.20.0.12, rttMs 3
constexpr std::uint32_t kOffline01 = 0x0A14000E;
constexpr std::uint32_t kNobody = 0x0A1400FE;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class LabEchoCostTest : public LabFixture {
 protected:
  /// One echo of a handle, and how long it took.
  std::pair<std::uint32_t, double> TimedEcho(std::uint32_t address, std::uint32_t timeoutMs) {
    auto icmp = lab->CreateIcmp();
    IcmpHandle handle = kNoIcmpHandle;
    EXPECT_EQ(icmp->Open(&handle), kErrorSuccess);
    const std::array<std::uint8_t, 32> data{};
    EchoReply reply;
    const auto start = Clock::now();
    const std::uint32_t replies = icmp->SendEcho(handle, address, data, timeoutMs, &reply);
    const double took = MsSince(start);
    icmp->Close(handle);
    return {replies, took};
  }
};

// An echo nobody answers costs the whole time-out it was given, and no more: a machine that is
// off, an address of no machine, a machine whose round trip is longer than the time-out.
TEST_F(LabEchoCostTest, AnUnansweredEchoCostsItsWholeTimeOut) {
  auto json = test::ReadText(folder / "lab.json");  // VISTA01's round trip, 3 ms
  json.replace(json.find("\"rttMs\": 3"), 10, "\"rttMs\": 900");
  test::WriteText(folder / "lab.json", json);
  Reload();
  lab->SetTimeScale(1.0);
  for (const std::uint32_t address : {kOffline01, kNobody, kVista01}) {
    SCOPED_TRACE(address);
    const auto [replies, took] = TimedEcho(address, 120);
    EXPECT_EQ(replies, 0u);
    EXPECT_GE(took, 115);
    EXPECT_LT(took, 600);
  }
  EXPECT_EQ(TimedEcho(kXp01, 120).first, 1u);
}

// A bulk echo: the answers come in the order of their round trips, each told once with its place
// in the batch; the silent ones are told as timed out once the whole time-out has passed.
TEST_F(LabEchoCostTest, ABulkEchoAnswersEveryAddressOnce) {
  lab->SetTimeScale(1.0);
  auto icmp = lab->CreateIcmp();
  const std::vector<std::uint32_t> addresses = {kOffline01, kVista01, kNobody, kXp01, kXp01};
  const std::array<std::uint8_t, 32> data{};
  std::vector<std::pair<std::size_t, std::uint32_t>> told;
  const auto start = Clock::now();
  ASSERT_EQ(
      icmp->SendEchoes(
          addresses, data, 150,
          [&](std::size_t i, const EchoReply& reply) { told.emplace_back(i, reply.status); }, {}),
      kErrorSuccess);
  const double took = MsSince(start);
  const std::vector<std::pair<std::size_t, std::uint32_t>> expected = {
      {3, kIpSuccess}, {4, kIpSuccess}, {1, kIpSuccess}, {0, kIpReqTimedOut}, {2, kIpReqTimedOut}};
  EXPECT_EQ(told, expected);
  EXPECT_GE(took, 145);
  EXPECT_LT(took, 700);
  EXPECT_EQ(lab->BulkEchoes(), 4u);
  EXPECT_EQ(lab->TotalCounts()[Facility::Icmp], 0u) << "no machine's own round trip";
}

// Echoes in a row ask a machine nothing new: the bulk echo and a worker's own echo after it
// count once towards the call that takes the machine off the network.
TEST_F(LabEchoCostTest, EchoesInARowCountOnceTowardsTheFaults) {
  ChangeMachine("W2K01", "\"faults\": {\"offlineAfterCalls\": 4}");
  auto icmp = lab->CreateIcmp();
  const std::array<std::uint8_t, 32> data{};
  const std::uint32_t w2k01 = *lab->FindMachine("W2K01")->config().address;
  int answers = 0;
  for (int i = 0; i < 3; ++i) {
    icmp->SendEchoes(
        std::vector<std::uint32_t>{w2k01}, data, 100,
        [&](std::size_t, const EchoReply& reply) { answers += reply.status == kIpSuccess; }, {});
  }
  EXPECT_EQ(answers, 3);
  EXPECT_EQ(TimedEcho(w2k01, 100).first, 1u);  // still call 1
  HKey root = kNoKey;
  EXPECT_EQ(registry->ConnectRegistry("W2K01", kHKeyLocalMachine, &root), kErrorSuccess);  // 2-4
  registry->CloseKey(root);
  EXPECT_EQ(TimedEcho(w2k01, 100).first, 0u) << "call 5: gone";
}

// A firewall that drops: the machine answers echo, and every connection waits out the connect
// time-out (the lab's, or the machine's own) and fails as for an unreachable host.
TEST_F(LabEchoCostTest, FilteredPortsCostTheConnectTimeOut) {
  struct Case {
    const char* addition;
    double connectMs;
  };
  const Case cases[] = {
      {"\"portsFiltered\": true", 21000},
      {"\"portsFiltered\": true, \"connectTimeoutMs\": 4000", 4000},
  };
  int copy = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.addition);
    const auto parent = temp.path() / std::to_string(++copy);
    std::filesystem::create_directories(parent);
    folder = test::CopyFixture("lab-basic", parent);
    ChangeMachine("XP01", c.addition);
    lab->SetTimeScale(0.01);
    EXPECT_EQ(TimedEcho(kXp01, 3000).first, 1u);
    HKey root = kNoKey;
    const auto start = Clock::now();
    EXPECT_EQ(registry->ConnectRegistry("XP01", kHKeyLocalMachine, &root), kErrorBadNetPath);
    const double took = MsSince(start);
    EXPECT_GE(took, c.connectMs * 0.01 - 1);
    EXPECT_LT(took, c.connectMs * 0.01 + 150);
  }
}

}  // namespace
}  // namespace lw::platform::lab
