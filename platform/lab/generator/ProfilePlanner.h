#pragma once

#include "platform/lab/generator/LabModel.h"
#include "platform/lab/generator/Rng.h"

namespace lw::labgen {

/// Who may log on to a machine and who did: its local accounts, its profiles in the order they
/// were created (folder names get ".DOMAIN", or ".000" on NT 4, when the name is taken), the
/// interactive user and the last user to log on.
struct UserPlan {
  const Domain* domain = nullptr;  // the machine's domain; null in a workgroup
  const Domain* identityDomain = nullptr;
  const Account* primary = nullptr;    // the person the machine belongs to, if any
  std::vector<const Account*> others;  // people who used it before
  bool identityIsAdmin = false;
};

void PlanAccountsAndProfiles(Machine& machine, Rng& rng, const UserPlan& plan);

/// "S-1-5-21-...-1104" for an account of the domain or machine with SID `authority`.
std::string AccountSid(const std::string& authority, std::uint32_t rid);

}  // namespace lw::labgen
