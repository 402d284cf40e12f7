#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lw::labgen {

/// What lab to generate. The same settings give the same lab, byte for byte.
struct LabSettings {
  int machines = 60;  // every computer, the administrator's PC and the domain controllers included
  std::uint64_t seed = 1;
  double timeScale = 1;  // written to lab.json: 0 makes calls instant, 1 is real time
  double meanRttMs = 4;  // round-trip times spread around this
  double offlineFraction = 0.08;
  double lockedDownFraction = 0.05;  // domain members where the identity is no administrator
  /// NetBIOS names of the domains, the first holding the administrator's PC and account. Empty:
  /// "CORP" and one or two more, chosen by the seed.
  std::vector<std::string> domainNames;
  std::string name;  // the lab's title; empty: one naming the size and seed
};

/// Throws std::invalid_argument naming the first field that cannot be used.
void CheckLabSettings(const LabSettings& settings);

}  // namespace lw::labgen
