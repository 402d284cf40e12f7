#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace lw::adminlib {

// Accounts of a machine: domain membership, SID helpers, the users logged on, and whether the
// person running the program belongs to an administrative group there. Failures are recorded in
// the last-error record; nothing here shows a dialog.

/// The account types HasAccountType tells apart; every other number means "any".
inline constexpr int kAccountTypeAny = 0;
inline constexpr int kAccountTypeAdministrators = 1;
inline constexpr int kAccountTypeUsers = 2;
inline constexpr int kAccountTypeGuests = 3;
inline constexpr int kAccountTypePowerUsers = 4;
inline constexpr int kAccountTypeAccountOperators = 5;
inline constexpr int kAccountTypeServerOperators = 6;
inline constexpr int kAccountTypePrintOperators = 7;
inline constexpr int kAccountTypeBackupOperators = 8;

/// Domain kinds of GetMachineDomainInfo.
inline constexpr int kDomainKindWorkgroup = 0;
inline constexpr int kDomainKindOwnName = 1;  // the primary domain is the machine's own name
inline constexpr int kDomainKindDomain = 2;

/// The machine's primary domain from its LSA ("" = local). A failure records the code, writes an
/// "Error" log entry and yields false.
bool GetMachineDomainInfo(platform::Platform& p, std::string_view machine, int& kind,
                          std::string& domain);
bool IsDomainMember(platform::Platform& p, std::string_view machine);

/// The account of a binary SID as the machine sees it. On failure the Windows code is recorded
/// and both outputs are empty.
bool LookupAccountSid(platform::Platform& p, std::string_view machine,
                      const std::vector<std::uint8_t>& sid, std::string& user, std::string& domain);

/// "S-1-5-21-..." with 1 to 8 sub-authorities to a binary SID.
bool TextToSid(std::string_view text, std::vector<std::uint8_t>& sid);

/// The last sub-authority; a SID with fewer than two is refused with a recorded text.
bool GetRid(const std::vector<std::uint8_t>& sid, std::uint32_t& rid);

/// Whether the SID's RID belongs to the account type (kAccountType...).
bool HasAccountType(const std::vector<std::uint8_t>& sid, int type);

/// Appends the accounts of the user profiles loaded on the machine ("DOMAIN\user" with
/// `withDomain`, else "user"), leaving out the names of the comma-separated `excludedNames`
/// (ignoring case). False when the loaded profiles could not be listed.
bool GetLoggedOnUsers(platform::Platform& p, std::string_view machine,
                      std::vector<std::string>& list, bool withDomain,
                      std::string_view excludedNames);

/// Whether the user who logged on last to this computer is of the account type on the machine,
/// by the account itself or through its groups. `isDomain` tells whether the machine is a domain
/// member whose domain controller was found.
bool IsUserInAccountType(platform::Platform& p, std::string_view machine, int type,
                         bool domainRequired, bool& isDomain);

/// Whether one of the account's local or global groups on the server (or a group they belong to)
/// is of the account type.
bool IsInGroupsOf(platform::Platform& p, std::string_view server, std::string_view account,
                  int type);

/// IsUserInAccountType(machine, administrators, domain required).
bool HaveAdministratorRights(platform::Platform& p, std::string_view machine);

}  // namespace lw::adminlib
