/*
 * Randomly fills in the details of a machine whose name, domain, OS, role and ping flag are
 * already set. PlanMachineDetails draws hardware, CPU count, memory and round-trip time, then
 * browse visibility, PCMCIA and the data drive. It goes on to the Remote Registry and WMI state,
 * the network transports, an install date, the applications installed after that date, and a
 * product ID. DaysFromCivil and DateText convert between calendar dates and day counts, so install
 * dates can be drawn as days and printed as yyyymmdd.
 */
#include "platform/lab/generator/MachinePlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace lw::labgen {
namespace {

Era EraOf(OsFamily family) {
  switch (family) {
    case OsFamily::Nt4:
    case OsFamily::Win2000:
      return Era::Old;
    case OsFamily::Xp:
    case OsFamily::Server2003:
    case OsFamily::Vista:
      return Era::Middle;
    default:
      return Era::Recent;
  }
}

// Days since 1970-01-01 of a date (the proleptic Gregorian calendar).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Counting starts from 1 March, so leap days fall at the end of a year. For 1970-01-01: era 4,
  // year-of-era 369, day-of-year 306, day-of-era 135080, and 4 × 146097 + 135080 − 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = static_cast<unsigned>((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Years in which each family was being installed.
std::pair<int, int> InstallYears(OsFamily family) {
  switch (family) {
    case OsFamily::Nt4:
      return {1997, 2001};
    case OsFamily::Win2000:
      return {2000, 2005};
    case OsFamily::Xp:
      return {2002, 2011};
    case OsFamily::Server2003:
      return {2004, 2012};
    case OsFamily::Vista:
      return {2007, 2011};
    case OsFamily::Win7:
      return {2010, 2017};
    default:
      return {2013, 2024};
  }
}

bool IsServer(const Machine& m) {
  return m.role == Role::Server || m.role == Role::DomainController;
}

void PlanRemoteRegistry(Machine& m, Rng& rng) {
  if (m.family == OsFamily::Nt4) {
    m.hasRemoteRegistry = false;
    return;
  }
  if (m.local || m.role == Role::DomainController) return;  // running
  // Vista and 7 shipped it stopped (manual start); policy starts it on most machines.
  const double running = m.family >= OsFamily::Vista && !IsServer(m) ? 0.72 : 0.86;
  const double draw = rng.Unit();
  if (draw < running) return;
  if (draw < running + 0.06) {
    m.remoteRegistry = ServiceState::Disabled;
    m.remoteRegistryStart = StartResult::Refused;
    return;
  }
  // For a stopped service, a second draw decides how a start attempt ends: 80% succeed, 10% are
  // refused and 10% are denied.
  m.remoteRegistry = ServiceState::Stopped;
  const double start = rng.Unit();
  m.remoteRegistryStart = start < 0.8   ? StartResult::Succeeds
                          : start < 0.9 ? StartResult::Refused
                                        : StartResult::Denied;
}

// Every machine gets a NetBT transport with a random GUID in its name. 40% also get a second
// transport: NWLink sharing the MAC on NT 4, or NetbiosSmb with an all-zero address elsewhere.
void PlanTransports(Machine& m, Rng& rng) {
  const std::string mac = PickMacAddress(rng);
  m.transports.push_back({"\\Device\\NetBT_Tcpip_" + rng.Guid(), mac, 65535});
  if (!rng.Chance(0.4)) return;
  if (m.family == OsFamily::Nt4) {
    m.transports.push_back({"\\Device\\NwlnkNb", mac, 0});  // NWLink's NetBIOS, for old servers
  } else {
    m.transports.push_back({"\\Device\\NetbiosSmb", "000000000000", 300});
  }
}

// Takes the shuffled apps for the OS version in order until the wanted count is reached or none
// are left. It skips 64-bit apps on 32-bit machines and any second app of a line already chosen.
// Each install date falls 0 to 900 days after the machine's, so installDate must already be set.
void PlanApps(Machine& m, Rng& rng) {
  auto candidates = AppsFor(m.os->version);
  rng.Shuffle(candidates);
  const int wanted = IsServer(m) ? rng.Between(1, 3) : rng.Between(2, 6);
  std::set<std::string_view> lines;
  for (const App* app : candidates) {
    if (static_cast<int>(m.apps.size()) >= wanted) break;
    if (app->x64 && !m.x64) continue;
    if (!lines.insert(app->line).second) continue;
    const auto installed = m.installDate + 86400LL * rng.Between(0, 900);
    m.apps.push_back({app, DateText(installed)});
  }
}

}  // namespace

// For 0 seconds: day 719468, era 4, day-of-era 135080, year-of-era 369, day-of-year 306, month
// index 10. Index 10 is January, so the year rolls over to 1970 and the result is "19700101".
std::string DateText(std::int64_t secondsSince1970) {
  // Civil date from days (the inverse of DaysFromCivil).
  std::int64_t z = secondsSince1970 / 86400 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned mo = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (mo <= 2);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(y), mo, d);
  return text;
}

// x64 is decided first because processor and memory choices take it. The install date is set
// before PlanApps, which offsets app dates from it.
void PlanMachineDetails(Machine& m, Rng& rng, double meanRttMs) {
  const Era era = EraOf(m.family);
  m.x64 = static_cast<int>(rng.Below(100)) < m.os->x64Percent;
  m.hardware = PickHardware(rng, m.role, era);
  m.processor = PickProcessor(rng, era, m.x64);
  m.processors = IsServer(m) ? (rng.Chance(0.5) ? 2 : 4) : (era == Era::Old ? 1 : 2);
  m.memoryMb = PickMemoryMb(rng, m.role, era, m.x64);

  // Round trips spread from 0.4 to 1.6 times the mean, most near it.
  const double spread = 0.4 + 0.6 * (rng.Unit() + rng.Unit());
  // Two uniform draws summed peak at 1, so spread runs from 0.4 to 1.6 and clusters near the mean.
  // A 2 ms mean with spread 1.25 gives round(25) / 10 = 2.5 ms. The result is never below 0.1 ms,
  // and a mean of zero or less gives 0.
  m.rttMs = meanRttMs <= 0 ? 0 : std::max(0.1, std::round(meanRttMs * spread * 10) / 10);
  if (m.local) m.rttMs = meanRttMs <= 0 ? 0 : 0.1;
  m.browse = m.ping ? !rng.Chance(0.04) : rng.Chance(0.5);  // the browse list lags behind

  // Laptops always boot the PCMCIA driver. Other machines have it disabled with a 40% chance for
  // servers or 85% otherwise, and absent in the remaining cases.
  if (m.role == Role::Laptop) {
    m.pcmcia = PcmciaStart::Boot;
  } else {
    m.pcmcia = rng.Chance(IsServer(m) ? 0.4 : 0.85) ? PcmciaStart::Disabled : PcmciaStart::Absent;
  }
  m.dataDrive = IsServer(m) || rng.Chance(0.15);

  PlanRemoteRegistry(m, rng);
  m.wmi = m.family != OsFamily::Nt4 && (m.local || rng.Chance(0.55));
  PlanTransports(m, rng);

  // The install date is a day within the family's install years, stored in seconds, at a time
  // between 08:00 and 18:00 of that day.
  const auto [firstYear, lastYear] = InstallYears(m.family);
  const std::int64_t from = DaysFromCivil(firstYear, 1, 1);
  const std::int64_t to = DaysFromCivil(lastYear, 12, 31);
  const auto day =
      from + static_cast<std::int64_t>(rng.Below(static_cast<std::uint64_t>(to - from)));
  m.installDate = static_cast<std::uint32_t>(day * 86400 + rng.Between(8 * 3600, 18 * 3600));
  PlanApps(m, rng);

  // Four zero-padded groups, for example "12345-678-0012345-54321".
  char productId[32];
  std::snprintf(productId, sizeof productId, "%05d-%03d-%07d-%05d", rng.Between(10000, 99999),
                rng.Between(100, 999), rng.Between(0, 9999999), rng.Between(10000, 99999));
  m.productId = productId;
}

// With an owner name, half the machines are registered to that person, a quarter to "IT
// Department" and a quarter to the organization. Without one, the split is half and half between
// those two.
void PlanRegistration(Machine& m, Rng& rng, const std::string& organization,
                      const std::string& ownerFullName) {
  m.organization = organization;
  if (!ownerFullName.empty() && rng.Chance(0.5)) {
    m.registeredOwner = ownerFullName;
  } else {
    m.registeredOwner = rng.Chance(0.5) ? "IT Department" : organization;
  }
}

}  // namespace lw::labgen
