/*
 * Checks every LabSettings field against its allowed range and throws std::invalid_argument for
 * the first one that fails.
 */
#include "platform/lab/generator/LabSettings.h"

#include <set>
#include <stdexcept>

namespace lw::labgen {

void CheckLabSettings(const LabSettings& settings) {
  // Each failure throws, so checking stops at the first bad field.
  auto fail = [](const std::string& what) { throw std::invalid_argument(what); };
  if (settings.machines < 1) fail("the lab needs at least one machine");
  if (settings.machines > 100000) fail("at most 100000 machines");
  // Written as !(in range) so that NaN, for which every comparison is false, is rejected too.
  if (!(settings.timeScale >= 0 && settings.timeScale <= 1000))
    fail("the time scale must lie from 0 to 1000");
  if (!(settings.meanRttMs >= 0 && settings.meanRttMs <= 10000)) {
    fail("the mean round-trip time must lie from 0 to 10000 ms");
  }
  if (!(settings.offlineFraction >= 0 && settings.offlineFraction <= 1)) {
    fail("the offline fraction must lie from 0 to 1");
  }
  if (!(settings.lockedDownFraction >= 0 && settings.lockedDownFraction <= 1)) {
    fail("the locked-down fraction must lie from 0 to 1");
  }
  std::set<std::string> seen;
  for (const auto& name : settings.domainNames) {
    // NetBIOS domain names: 1 to 15 characters, none a computer name may not have either.
    if (name.empty() || name.size() > 15 ||
        name.find_first_of("\\/:*?\"<>|. ,") != std::string::npos) {
      fail("\"" + name + "\" is no domain name");
    }
    std::string upper = name;
    for (char& c : upper) {
      // ASCII upper-casing makes the WORKGROUP and duplicate checks ignore case: "corp" and "CORP"
      // count as the same domain.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    if (upper == "WORKGROUP") fail("WORKGROUP is the workgroup's name, not a domain's");
    // insert reports false when the upper-cased name is already present.
    if (!seen.insert(upper).second) fail("the domain " + name + " is named twice");
  }
}

}  // namespace lw::labgen
