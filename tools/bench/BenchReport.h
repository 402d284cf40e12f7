#pragma once

#include <cstdint>
#include <map>
#include <string>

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

/// The round trips by facility, by call and by kind of machine.
void PrintRoundTrips(const RoundTripReport& report);
/// How many machines failed for each reason.
void PrintFailReasons(const RoundTripReport& report);

}  // namespace lw::bench
