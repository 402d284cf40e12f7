#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/Security.h"
#include "platform/lab/LabConfig.h"

namespace lw::platform::lab {

/// One account the lab knows: a domain's, a machine's local one, or a built-in.
struct LabAccount {
  std::string authority;  // domain, machine, "BUILTIN" or "NT AUTHORITY"
  std::string name;
  Sid sid;
  SidNameUse use = SidNameUse::User;
  std::optional<std::string> password;
  std::vector<std::string> members;        // as written in lab.json
  const MachineConfig* machine = nullptr;  // owner of a local account
};

/// Every account of the lab, and the lookups Windows does over them: by name in the search order
/// of a given machine, by SID, group membership and administrator rights. Immutable after
/// construction, so any thread may ask.
class LabAccounts {
 public:
  explicit LabAccounts(const LabConfig& config);

  /// LookupAccountName as `system` answers it. `name` is "account" or "AUTHORITY\account"; a bare
  /// name is searched among the well-known and built-in accounts, the machine's own accounts, its
  /// domain's, then the other domains (trusted). A workgroup machine knows no domain accounts.
  const LabAccount* LookupName(const MachineConfig& system, std::string_view name) const;
  const LabAccount* LookupSid(const MachineConfig& system, const Sid& sid) const;

  /// The account a "DOMAIN\user" text names, wherever it lives (for lab.json references).
  const LabAccount* FindQualified(std::string_view qualified) const;

  /// Whether `account` is `group` or a member of it, directly or through nested groups. The
  /// built-in Administrators alias of a machine has the machine's administrators as members.
  bool IsMember(const MachineConfig& machine, const LabAccount& account,
                const LabAccount& group) const;
  bool IsAdministrator(const MachineConfig& machine, const LabAccount& account) const;

  /// Group names of an account on a server: global groups of its domain, or local groups
  /// (aliases) of the machine that hold it directly.
  std::vector<const LabAccount*> GlobalGroupsOf(const LabAccount& account) const;
  std::vector<const LabAccount*> LocalGroupsOf(const MachineConfig& machine,
                                               const LabAccount& account) const;

  /// A domain's (or workgroup's) entry; null when the lab has none of that name.
  const DomainConfig* Domain(std::string_view name) const;

 private:
  const LabAccount* Find(std::string_view authority, std::string_view name) const;
  const LabAccount* ResolveMember(const MachineConfig* machine, const LabAccount& group,
                                  const std::string& member) const;
  std::vector<std::string> MembersOf(const MachineConfig& machine, const LabAccount& group) const;

  const LabConfig& config_;
  std::vector<std::unique_ptr<LabAccount>> accounts_;
  // (authority, name) in capitals: a 10,000-machine lab has 10,000 "Administrator" accounts.
  std::map<std::pair<std::string, std::string>, const LabAccount*> byName_;
  std::map<std::string, const LabAccount*> bySid_;  // SID text
};

}  // namespace lw::platform::lab
