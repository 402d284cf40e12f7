#include "adminlib/Accounts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <set>

#include "adminlib/AccountSids.h"
#include "adminlib/LastError.h"
#include "adminlib/MachineNames.h"
#include "adminlib/NetManagement.h"
#include "adminlib/Profiles.h"
#include "adminlib/ProgramLog.h"

namespace lw::adminlib {
namespace {

// What LsaNtStatusToWinError makes of a status it does not know (ERROR_MR_MID_NOT_FOUND): the
// answer for the status of a missing LSA function.
constexpr platform::WinError kUnknownStatusError = 317;

std::string Lowered(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return Lowered(a) == Lowered(b);
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// A whole unsigned number of the given base; false when the text is anything else.
template <typename Number>
bool ParseNumber(std::string_view text, int base, Number& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// The identifier authority: decimal as SID texts write it, or "0x" and hexadecimal for one that
// does not fit in 32 bits.
bool ParseAuthority(std::string_view text, std::uint64_t& authority) {
  if (text.starts_with("0x") || text.starts_with("0X")) {
    return ParseNumber(text.substr(2), 16, authority) && authority < (std::uint64_t{1} << 48);
  }
  return ParseNumber(text, 10, authority) && authority <= 0xFFFFFFFFu;
}

bool IsInGroupsOf(platform::Platform& p, std::string_view server, std::string_view account,
                  int type, std::set<std::string>& visited) {
  // Groups that contain each other would otherwise send the walk round for ever.
  if (!visited.insert(Lowered(account)).second) return false;
  std::vector<std::string> found;
  GetUserLocalGroups(p, server, account, found);
  GetUserGroups(p, server, account, found);
  std::map<std::string, std::string> sorted;  // lower-case name -> first spelling seen
  for (const std::string& group : found)
    sorted.emplace(Lowered(group), group);

  for (const auto& [lower, group] : sorted) {
    std::vector<std::uint8_t> sid;
    std::string referencedDomain;
    if (GetAccountSid(p, server, group, kSidUseGroups, sid, referencedDomain) &&
        HasAccountType(sid, type)) {
      return true;
    }
    if (IsInGroupsOf(p, server, group, type, visited)) return true;
  }
  return false;
}

}  // namespace

bool GetMachineDomainInfo(platform::Platform& p, std::string_view machine, int& kind,
                          std::string& domain) {
  kind = kDomainKindWorkgroup;
  domain.clear();
  std::string system = StripUncPrefix(machine);
  if (system.empty()) system = p.system->ComputerName();

  platform::PrimaryDomainInfo info;
  const platform::WinError error =
      p.security ? p.security->QueryPrimaryDomain(system, &info) : kUnknownStatusError;
  if (error != platform::kErrorSuccess) {
    SetLastErrorCode(error);
    LogLastErrorText();
    return false;
  }
  domain = info.name;
  if (info.sid) {
    kind = kDomainKindDomain;
  } else if (EqualsIgnoringCase(info.name, system)) {
    kind = kDomainKindOwnName;
  }
  return true;
}

bool IsDomainMember(platform::Platform& p, std::string_view machine) {
  int kind = kDomainKindWorkgroup;
  std::string domain;
  return GetMachineDomainInfo(p, machine, kind, domain) && kind == kDomainKindDomain;
}

bool LookupAccountSid(platform::Platform& p, std::string_view machine,
                      const std::vector<std::uint8_t>& sid, std::string& user,
                      std::string& domain) {
  platform::SidNameUse use = platform::SidNameUse::Unknown;
  const platform::WinError error = p.security->LookupAccountSid(machine, sid, &user, &domain, &use);
  if (error == platform::kErrorSuccess) return true;
  SetLastErrorCode(error);
  user.clear();
  domain.clear();
  return false;
}

bool TextToSid(std::string_view text, std::vector<std::uint8_t>& sid) {
  sid.clear();
  if (!IsUserSidText(text, false)) return false;
  const std::vector<std::string_view> parts = Split(text, '-');
  if (parts.size() < 4 || parts.size() - 3 > 8) return false;

  platform::Sid result;
  for (std::size_t i = 2; i < parts.size(); ++i) {
    bool valid = false;
    if (i == 2) {
      std::uint64_t authority = 0;
      valid = ParseAuthority(parts[i], authority);
      for (int byte = 0; byte < 6; ++byte)
        result.authority[5 - byte] = static_cast<std::uint8_t>(authority >> (8 * byte));
    } else {
      std::uint32_t sub = 0;
      valid = ParseNumber(parts[i], 10, sub);
      result.subAuthorities.push_back(sub);
    }
    if (!valid) {
      SetLastErrorFmt("'%s' is not a valid integer value", {parts[i]});
      return false;
    }
  }
  sid = result.ToBytes();
  return true;
}

bool GetRid(const std::vector<std::uint8_t>& sid, std::uint32_t& rid) {
  rid = 0;
  const std::optional<platform::Sid> parsed = platform::Sid::FromBytes(sid);
  if (!parsed || parsed->subAuthorities.size() < 2) {
    SetLastErrorText("SID does not contain the miminum required sub authorities.");
    return false;
  }
  rid = parsed->subAuthorities.back();
  return true;
}

bool HasAccountType(const std::vector<std::uint8_t>& sid, int type) {
  std::uint32_t rid = 0;
  if (!GetRid(sid, rid)) return false;
  switch (type) {
    case kAccountTypeAdministrators:
      return rid == 500 || rid == 512 || rid == 544;
    case kAccountTypeUsers:
      return rid == 513 || rid == 545;
    case kAccountTypeGuests:
      return rid == 501 || rid == 514;
    case kAccountTypePowerUsers:
      return rid == 547;
    case kAccountTypeAccountOperators:
      return rid == 548;
    case kAccountTypeServerOperators:
      return rid == 549;
    case kAccountTypePrintOperators:
      return rid == 550;
    case kAccountTypeBackupOperators:
      return rid == 551;
    default:
      return true;
  }
}

bool GetLoggedOnUsers(platform::Platform& p, std::string_view machine,
                      std::vector<std::string>& list, bool withDomain,
                      std::string_view excludedNames) {
  std::vector<std::string> sids;
  if (!GetProfileSidList(p, sids, machine)) return false;
  std::set<std::string> excluded;
  for (std::string_view name : Split(excludedNames, ','))
    excluded.insert(Lowered(Trimmed(name)));

  for (const std::string& text : sids) {
    std::vector<std::uint8_t> sid;
    std::string user;
    std::string domain;
    if (!TextToSid(text, sid) || !LookupAccountSid(p, machine, sid, user, domain)) continue;
    if (excluded.contains(Lowered(user))) continue;
    list.push_back(withDomain ? domain + "\\" + user : user);
  }
  return true;
}

bool IsUserInAccountType(platform::Platform& p, std::string_view machine, int type,
                         bool domainRequired, bool& isDomain) {
  isDomain = false;
  std::string user;
  std::string userDomain;
  if (!GetLastLoggedOnUser(p, "", user, userDomain)) return false;

  std::string server(machine);
  std::string controller;
  isDomain = IsDomainMember(p, machine);
  if (isDomain) {
    isDomain = GetDCName(p, "", controller);
    if (isDomain) server = controller;
  }
  if (domainRequired && !isDomain) return false;

  std::vector<std::uint8_t> sid;
  std::string referencedDomain;
  // The account itself may be of the type (the built-in Administrator); otherwise its groups
  // decide. Stopping at the account would deny every member of Domain Admins as soon as the
  // controller answers the lookup.
  if (GetAccountSid(p, server, user, kSidUseUserAccounts, sid, referencedDomain) &&
      HasAccountType(sid, type)) {
    return true;
  }
  if (!isDomain) return IsInGroupsOf(p, machine, user, type);
  // A lookup that failed named no domain: the user's own logon domain stands in.
  const std::string& domain = referencedDomain.empty() ? userDomain : referencedDomain;
  return IsInGroupsOf(p, machine, domain + "\\" + user, type) ||
         IsInGroupsOf(p, controller, user, type);
}

bool IsInGroupsOf(platform::Platform& p, std::string_view server, std::string_view account,
                  int type) {
  std::set<std::string> visited;
  return IsInGroupsOf(p, server, account, type, visited);
}

bool HaveAdministratorRights(platform::Platform& p, std::string_view machine) {
  bool isDomain = false;
  return IsUserInAccountType(p, machine, kAccountTypeAdministrators, true, isDomain);
}

}  // namespace lw::adminlib
