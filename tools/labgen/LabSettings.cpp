#include "tools/labgen/LabSettings.h"

#include <set>
#include <stdexcept>

namespace lw::labgen {

void CheckLabSettings(const LabSpec& spec) {
  auto fail = [](const std::string& what) { throw std::invalid_argument(what); };
  if (spec.machines < 1) fail("the lab needs at least one machine");
  if (spec.machines > 100000) fail("at most 100000 machines");
  if (!(spec.timeScale >= 0 && spec.timeScale <= 1000))
    fail("the time scale must lie from 0 to 1000");
  if (!(spec.meanRttMs >= 0 && spec.meanRttMs <= 10000)) {
    fail("the mean round-trip time must lie from 0 to 10000 ms");
  }
  if (!(spec.offlineFraction >= 0 && spec.offlineFraction <= 1)) {
    fail("the offline fraction must lie from 0 to 1");
  }
  if (!(spec.lockedDownFraction >= 0 && spec.lockedDownFraction <= 1)) {
    fail("the locked-down fraction must lie from 0 to 1");
  }
  std::set<std::string> seen;
  for (const auto& name : spec.domainNames) {
    // NetBIOS domain names: 1 to 15 characters, none a computer name may not have either.
    if (name.empty() || name.size() > 15 ||
        name.find_first_of("\\/:*?\"<>|. ,") != std::string::npos) {
      fail("\"" + name + "\" is no domain name");
    }
    std::string upper = name;
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    if (upper == "WORKGROUP") fail("WORKGROUP is the workgroup's name, not a domain's");
    if (!seen.insert(upper).second) fail("the domain " + name + " is named twice");
  }
}

}  // namespace lw::labgen
