#include "tools/bench/BenchReport.h"

#include <algorithm>
#include <cstdio>

namespace lw::bench {

void Spread::Add(std::uint64_t calls) {
  ++machines;
  total += static_cast<double>(calls);
  most = std::max(most, calls);
}

void PrintRoundTrips(const RoundTripReport& report) {
  std::printf("  round trips per machine by facility:");
  for (const auto& [facility, calls] : report.byFacility)
    if (calls > 0) std::printf(" %s %.1f", facility.c_str(), calls);
  if (report.bulkEchoesPerMachine > 0)
    std::printf("; echoes of the queue's bulk echo per machine %.2f", report.bulkEchoesPerMachine);
  std::printf("\n  round trips per machine by call:\n");
  for (const auto& [call, calls] : report.byCall)
    std::printf("    %-40s %7.2f\n", call.c_str(), calls);
  std::printf("  round trips per machine by kind of machine:\n");
  for (const auto& [kind, spread] : report.byKind)
    std::printf("    %-26s %6zu machines  mean %6.1f  max %4llu\n", kind.c_str(), spread.machines,
                spread.total / static_cast<double>(spread.machines),
                static_cast<unsigned long long>(spread.most));
}

void PrintFailReasons(const RoundTripReport& report) {
  for (const auto& [reason, count] : report.failReasons)
    std::printf("  %5d x %s\n", count, reason.c_str());
}

}  // namespace lw::bench
