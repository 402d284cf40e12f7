#pragma once

#include <string>
#include <vector>

#include "platform/lab/generator/LabModel.h"
#include "platform/lab/generator/Rng.h"

namespace lw::labgen {

inline constexpr const char* kWorkgroupName = "WORKGROUP";

/// Relative identifiers of the accounts every domain has.
inline constexpr std::uint32_t kRidAdministrator = 500;
inline constexpr std::uint32_t kRidGuest = 501;
inline constexpr std::uint32_t kRidDomainAdmins = 512;
inline constexpr std::uint32_t kRidDomainUsers = 513;
inline constexpr std::uint32_t kRidHelpdesk = 1103;  // the first RID a new domain hands out

/// A domain with its accounts: Administrator, Guest, krbtgt, Domain Admins (Administrator and
/// two IT people), Domain Users, a Helpdesk group (without Administrator) and `users` people
/// with first-initial-and-surname logon names.
Domain PlanDomain(Rng& rng, const std::string& name, int users, int timezoneMinutesWest);

/// The people of a domain (its user accounts other than the built-in ones).
std::vector<const Account*> PeopleOf(const Domain& domain);

/// A password of the kind people choose when forced to.
std::string PickPassword(Rng& rng);

/// "S-1-5-21-a-b-c" with random parts.
std::string PickAuthoritySid(Rng& rng);

}  // namespace lw::labgen
