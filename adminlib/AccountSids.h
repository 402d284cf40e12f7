#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace lw::adminlib {

/// Which kinds of account (SID_NAME_USE) a lookup accepts.
using SidUseSet = std::uint32_t;

constexpr SidUseSet SidUseBit(platform::SidNameUse use) {
  return SidUseSet{1} << static_cast<std::uint32_t>(use);
}

inline constexpr SidUseSet kSidUseUserAccounts = SidUseBit(platform::SidNameUse::User);
inline constexpr SidUseSet kSidUseGroups = SidUseBit(platform::SidNameUse::Group) |
                                           SidUseBit(platform::SidNameUse::Alias) |
                                           SidUseBit(platform::SidNameUse::WellKnownGroup);

/// "S-1-5-21-...": revision, the low 32 bits of the identifier authority, then each
/// sub-authority, in unsigned decimal. An invalid SID records "Invalid SID Structure" and yields
/// false.
bool SidToText(const std::vector<std::uint8_t>& sid, std::string& text);

/// Whether a key name under HKEY_USERS is a user's SID: not ".default" nor a "_Classes" key,
/// beginning with "S-", with 5 to 32 sub-authority dashes for user accounts only (so the short
/// well-known SIDs are left out), 1 to 32 otherwise.
bool IsUserSidText(std::string_view text, bool userAccountsOnly);

/// The SID of `account` as seen by `system` (a machine or domain; "" or "." is the local
/// computer), of a kind in `accepted`. Tries the name as given on the system, then
/// "system\account" on the local machine, then "system\account" on the system. Failures are
/// recorded in the last-error record.
bool GetAccountSid(platform::Platform& platform, std::string_view system, std::string_view account,
                   SidUseSet accepted, std::vector<std::uint8_t>& sid,
                   std::string& referencedDomain);

/// The text SID of a user account of `domain`.
bool GetUserSid(platform::Platform& platform, std::string_view domain, std::string_view user,
                std::string& sid);

}  // namespace lw::adminlib
