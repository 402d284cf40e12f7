#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/run/RunController.h"

namespace lw::bench {

/// Mean and largest round trips of a group of machines.
struct Spread {
  std::size_t machines = 0;
  double total = 0;
  std::uint64_t most = 0;
  void Add(std::uint64_t calls);
};

/// A run's round trips per machine, as both benchmarks print them.
struct RoundTripReport {
  std::map<std::string, double> byFacility;  // per machine
  double bulkEchoesPerMachine = 0;           // the queue's echoes, no worker's round trips
  std::map<std::string, double> byCall;      // per machine
  std::map<std::string, Spread> byKind;
  std::map<std::string, int> failReasons;
};

/// A view that notes when each machine ends, in CPU time, and shows nothing.
class TimingView : public app::RunView {
 public:
  void RunStarted(const app::RunStart&) override {}
  void StatusPane(std::string_view) override {}
  void LiveResult(std::string_view, std::string_view, int, std::string_view) override {}
  void MultiTaskingResult(std::string_view, std::string_view, int, std::string_view) override {}
  void VariableRow(std::string_view, std::string_view, std::string_view,
                   std::string_view) override {}
  void Progress(int) override {}
  void ProcessingLabel(std::string_view) override {}
  void WorkerStarted(std::string_view, std::string_view) override {}
  void WorkerReaped(std::string_view, std::string_view) override {
    cpuSecondsAtEnd.push_back(static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
  }
  void RunEnded() override {}

  std::vector<double> cpuSecondsAtEnd;
};

/// The round trips by facility, by call and by kind of machine.
void PrintRoundTrips(const RoundTripReport& report);
/// How many machines failed for each reason.
void PrintFailReasons(const RoundTripReport& report);

}  // namespace lw::bench
