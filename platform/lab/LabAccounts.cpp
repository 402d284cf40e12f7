/*
 * Builds an in-memory directory of the accounts a lab configuration describes and answers account
 * questions from the point of view of one machine. The directory holds Everyone and SYSTEM, the
 * BUILTIN aliases, the accounts of each domain that has a SID and of each machine, and one
 * Domain-type entry per domain and machine name. The constructor fills accounts_ once and then
 * indexes it by upper-cased (authority, name) and by SID text; the queries read only those indexes
 * and the referenced LabConfig. Name lookups apply per-machine visibility rules and SID lookups
 * reuse them. Membership queries expand member texts through ResolveMember and MembersOf.
 */
#include "platform/lab/LabAccounts.h"

#include <set>

#include "platform/regfile/RegTree.h"

namespace lw::platform::lab {
namespace {

using regfile::NamesEqual;
using regfile::UpperName;

// Puts `authority` in the last of the six identifier-authority bytes, so MakeSid(5, {32, 544}) is
// the BUILTIN Administrators SID built below.
Sid MakeSid(std::uint8_t authority, std::vector<std::uint32_t> subs) {
  Sid sid;
  sid.authority = {0, 0, 0, 0, 0, authority};
  sid.subAuthorities = std::move(subs);
  return sid;
}

// Takes the base by value, so the caller's domain or machine SID is left unchanged, and appends
// the relative ID as the final sub-authority.
Sid WithRid(Sid base, std::uint32_t rid) {
  base.subAuthorities.push_back(rid);
  return base;
}

SidNameUse UseOf(AccountType type) {
  switch (type) {
    case AccountType::User:
      return SidNameUse::User;
    case AccountType::Group:
      return SidNameUse::Group;
    case AccountType::Alias:
      return SidNameUse::Alias;
  }
  // Reached only for a value outside the three enumerators the switch handles.
  return SidNameUse::User;
}

// Splits at the first backslash only: "DOM\a\b" gives ("DOM", "a\b"). Text without a backslash, or
// starting with one as in "\x", gives an empty authority and is then treated like a bare name.
std::pair<std::string_view, std::string_view> SplitQualified(std::string_view text) {
  const auto slash = text.find('\\');
  if (slash == std::string_view::npos) return {{}, text};
  return {text.substr(0, slash), text.substr(slash + 1)};
}

struct BuiltinAlias {
  const char* name;
  std::uint32_t rid;
};
// Each RID becomes the last sub-authority under the BUILTIN domain SID in the constructor.
constexpr BuiltinAlias kBuiltinAliases[] = {
    {"Administrators", 544},
    {"Users", 545},
    {"Guests", 546},
    {"Power Users", 547},
    {"Account Operators", 548},
    {"Server Operators", 549},
    {"Print Operators", 550},
    {"Backup Operators", 551},
};

}  // namespace

// The LabConfig must outlive this object, because config_ keeps a reference and each local
// account's machine pointer points into config.machines. The insertion order matters because the
// indexes keep the first entry for a duplicate key.
LabAccounts::LabAccounts(const LabConfig& config) : config_(config) {
  // Accounts live on the heap so the raw pointers kept in byName_ and bySid_ stay valid while
  // accounts_ grows.
  auto add = [this](LabAccount account) {
    accounts_.push_back(std::make_unique<LabAccount>(std::move(account)));
  };
  add({"", "Everyone", MakeSid(1, {0}), SidNameUse::WellKnownGroup, {}, {}, nullptr});
  add({"NT AUTHORITY", "SYSTEM", MakeSid(5, {18}), SidNameUse::WellKnownGroup, {}, {}, nullptr});
  add({"", "BUILTIN", MakeSid(5, {32}), SidNameUse::Domain, {}, {}, nullptr});
  for (const auto& alias : kBuiltinAliases) {
    add({"BUILTIN", alias.name, MakeSid(5, {32, alias.rid}), SidNameUse::Alias, {}, {}, nullptr});
  }
  for (const auto& domain : config.domains) {
    if (!domain.sid) continue;  // a workgroup holds no accounts
    add({"", domain.name, *domain.sid, SidNameUse::Domain, {}, {}, nullptr});
    for (const auto& a : domain.accounts) {
      add({domain.name, a.name, WithRid(*domain.sid, a.rid), UseOf(a.type), a.password, a.members,
           nullptr});
    }
  }
  for (const auto& machine : config.machines) {
    // The machine's own name entry carries its MachineConfig so LookupName can hide it from every
    // other machine.
    add({"", machine.name, machine.sid, SidNameUse::Domain, {}, {}, &machine});
    // A domain controller keeps no accounts of its own: its database is the domain's.
    bool controller = false;
    // A machine counts as a controller when any domain with a SID names it, whatever domain the
    // machine itself joins.
    for (const auto& domain : config.domains)
      controller = controller || (domain.sid && NamesEqual(domain.controller, machine.name));
    // The default Administrator (RID 500) and Guest (RID 501) exist only for a non-controller that
    // lists no local accounts; listing any account replaces both.
    if (machine.accounts.empty() && !controller) {
      add({machine.name,
           "Administrator",
           WithRid(machine.sid, 500),
           SidNameUse::User,
           std::nullopt,
           {},
           &machine});
      add({machine.name,
           "Guest",
           WithRid(machine.sid, 501),
           SidNameUse::User,
           std::nullopt,
           {},
           &machine});
    }
    for (const auto& a : machine.accounts) {
      add({machine.name, a.name, WithRid(machine.sid, a.rid), UseOf(a.type), a.password, a.members,
           &machine});
    }
  }
  // The indexes are filled after all accounts exist. emplace does not overwrite, so when two
  // accounts share an upper-cased authority and name, or a SID text, lookups return the one added
  // first (well-known, BUILTIN, domains, then machines).
  for (const auto& account : accounts_) {
    byName_.emplace(std::pair(UpperName(account->authority), UpperName(account->name)),
                    account.get());
    bySid_.emplace(account->sid.ToString(), account.get());
  }
}

// Linear scan in configuration order; the first name NamesEqual matches wins, and workgroups (no
// SID) are returned too.
const DomainConfig* LabAccounts::Domain(std::string_view name) const {
  for (const auto& domain : config_.domains) {
    if (NamesEqual(domain.name, name)) return &domain;
  }
  return nullptr;
}

// Exact match on both parts of the key; an empty authority finds only Everyone and the domain and
// machine name entries.
const LabAccount* LabAccounts::Find(std::string_view authority, std::string_view name) const {
  auto it = byName_.find(std::pair(UpperName(authority), UpperName(name)));
  return it == byName_.end() ? nullptr : it->second;
}

const LabAccount* LabAccounts::FindQualified(std::string_view qualified) const {
  auto [authority, name] = SplitQualified(qualified);
  return Find(authority, name);
}

const LabAccount* LabAccounts::LookupName(const MachineConfig& system,
                                          std::string_view name) const {
  // `member` is true only when the machine's own domain exists and has a SID, that is, when the
  // machine is not in a workgroup.
  const DomainConfig* ownDomain = Domain(system.domain);
  const bool member = ownDomain && ownDomain->sid;
  auto visibleDomain = [&](std::string_view domain) {
    const DomainConfig* d = Domain(domain);
    return member && d && d->sid;  // domains trust each other; workgroups see none
  };

  auto [authority, bare] = SplitQualified(name);
  // Inputs such as "DOM\" or an empty string end here.
  if (bare.empty()) return nullptr;
  if (!authority.empty()) {
    // A qualified name resolves only under the machine's own name, BUILTIN, NT AUTHORITY or a
    // visible domain; "OTHERPC\Administrator" yields null even though that account exists.
    if (NamesEqual(authority, system.name) || NamesEqual(authority, "BUILTIN") ||
        NamesEqual(authority, "NT AUTHORITY") || visibleDomain(authority)) {
      return Find(authority, bare);
    }
    return nullptr;
  }

  // A bare name, in the search order of the Windows lookup. Accounts of the "" authority are
  // Everyone and the names of domains and machines; a machine sees only its own name.
  if (const auto* account = Find("", bare)) {
    // Everyone passes because it is not a Domain entry. A machine-name entry is seen only by that
    // machine, and a domain-name entry only when it is BUILTIN or a visible domain. On a workgroup
    // machine, "CORP" is not returned by this step.
    const bool visible = account->use != SidNameUse::Domain ||
                         (account->machine ? account->machine == &system
                                           : NamesEqual(bare, "BUILTIN") || visibleDomain(bare));
    if (visible) return account;
  }
  // The search continues with NT AUTHORITY, BUILTIN, the machine's own accounts, its domain, then
  // the other domains with a SID in configuration order. So a bare "Administrator" resolves to the
  // local account before any domain account.
  for (std::string_view wellKnown : {"NT AUTHORITY", "BUILTIN"}) {
    if (const auto* account = Find(wellKnown, bare)) return account;
  }
  if (const auto* account = Find(system.name, bare)) return account;
  if (member) {
    if (const auto* account = Find(ownDomain->name, bare)) return account;
    for (const auto& domain : config_.domains) {
      if (!domain.sid || NamesEqual(domain.name, ownDomain->name)) continue;
      if (const auto* account = Find(domain.name, bare)) return account;
    }
  }
  return nullptr;
}

// The SID text is the key, so equal SIDs match however they were built.
const LabAccount* LabAccounts::LookupSid(const MachineConfig& system, const Sid& sid) const {
  auto it = bySid_.find(sid.ToString());
  if (it == bySid_.end()) return nullptr;
  const LabAccount* account = it->second;
  // Another machine's local accounts are unknown here.
  if (account->machine && account->machine != &system) return nullptr;
  // A named account counts only if looking up its qualified name from `system` returns this very
  // entry, which applies the domain-visibility rules. For example, a workgroup machine asking for
  // a domain account's SID gets null. Entries with an empty authority skip this check.
  if (!account->authority.empty() &&
      LookupName(system, account->authority + "\\" + account->name) != account) {
    return nullptr;
  }
  return account;
}

// Resolves one member text of `group`; a qualified text is looked up anywhere, without visibility
// rules.
const LabAccount* LabAccounts::ResolveMember(const MachineConfig* machine, const LabAccount& group,
                                             const std::string& member) const {
  auto [authority, name] = SplitQualified(member);
  if (!authority.empty()) return Find(authority, name);
  // Without a machine, as when called from GlobalGroupsOf, a bare member of a BUILTIN group is
  // looked up under "BUILTIN" itself.
  if (group.authority == "BUILTIN" && machine) {
    // Members of a machine's built-in group: its own accounts first, then its domain's.
    if (const auto* local = Find(machine->name, name)) return local;
    return Find(machine->domain, name);
  }
  // A bare member belongs to the group's own authority: "alice" in CORP\Staff means CORP\alice.
  return Find(group.authority, name);
}

std::vector<std::string> LabAccounts::MembersOf(const MachineConfig& machine,
                                                const LabAccount& group) const {
  // Only BUILTIN aliases get per-machine members; every other group returns its configured list
  // unchanged.
  if (group.authority != "BUILTIN") return group.members;
  if (group.name == "Administrators") {
    // A configured administrators list replaces the defaults entirely. Otherwise the defaults are
    // the machine's Administrator plus, on a domain member, DOMAIN\Domain Admins; names that do
    // not exist later resolve to null.
    if (!machine.administrators.empty()) return machine.administrators;
    std::vector<std::string> defaults{machine.name + "\\Administrator"};
    const DomainConfig* domain = Domain(machine.domain);
    if (domain && domain->sid) defaults.push_back(domain->name + "\\Domain Admins");
    return defaults;
  }
  if (group.name == "Users") {
    std::vector<std::string> users;
    const DomainConfig* domain = Domain(machine.domain);
    if (domain && domain->sid) users.push_back(domain->name + "\\Domain Users");
    for (const auto& account : accounts_) {
      // Windows puts the accounts it creates in Users, but not the built-in two.
      const std::uint32_t rid = account->sid.subAuthorities.back();
      if (account->machine == &machine && account->use == SidNameUse::User && rid != 500 &&
          rid != 501) {
        users.push_back(machine.name + "\\" + account->name);
      }
    }
    return users;
  }
  // The remaining BUILTIN aliases have no members on any machine.
  if (group.name == "Guests") return {machine.name + "\\Guest"};
  return {};
}

// Walks depth-first from `group` with an explicit stack, and never expands user accounts. The
// group itself is tested first, so IsMember(m, g, g) is true.
bool LabAccounts::IsMember(const MachineConfig& machine, const LabAccount& account,
                           const LabAccount& group) const {
  std::set<const LabAccount*> visited;
  std::vector<const LabAccount*> pending{&group};
  while (!pending.empty()) {
    const LabAccount* current = pending.back();
    pending.pop_back();
    if (current == &account) return true;
    // A pointer seen before is skipped, so cycles end and each group is expanded once even when
    // several paths reach it.
    if (!visited.insert(current).second || current->use == SidNameUse::User) continue;
    for (const auto& member : MembersOf(machine, *current)) {
      if (const auto* resolved = ResolveMember(&machine, *current, member)) {
        pending.push_back(resolved);
      }
    }
  }
  return false;
}

bool LabAccounts::IsAdministrator(const MachineConfig& machine, const LabAccount& account) const {
  // Membership is judged on `machine`, so the same account may be an administrator on one machine
  // and not on another.
  const LabAccount* administrators = Find("BUILTIN", "Administrators");
  return administrators && IsMember(machine, account, *administrators);
}

// Counts direct membership only, and nested groups are not followed. A group with the account's
// authority is listed once, as soon as any of its written members resolves to `account`.
std::vector<const LabAccount*> LabAccounts::GlobalGroupsOf(const LabAccount& account) const {
  std::vector<const LabAccount*> groups;
  for (const auto& candidate : accounts_) {
    if (candidate->use != SidNameUse::Group || candidate->authority != account.authority) continue;
    for (const auto& member : candidate->members) {
      if (ResolveMember(nullptr, *candidate, member) == &account) {
        groups.push_back(candidate.get());
        break;
      }
    }
  }
  return groups;
}

std::vector<const LabAccount*> LabAccounts::LocalGroupsOf(const MachineConfig& machine,
                                                          const LabAccount& account) const {
  std::vector<const LabAccount*> groups;
  for (const auto& candidate : accounts_) {
    // Candidates are aliases of BUILTIN or of this machine, and domain aliases are left out.
    // BUILTIN members come from MembersOf, so default members such as the machine's Administrator
    // count.
    const bool local = candidate->use == SidNameUse::Alias &&
                       (candidate->authority == "BUILTIN" || candidate->machine == &machine);
    if (!local) continue;
    for (const auto& member : MembersOf(machine, *candidate)) {
      if (ResolveMember(&machine, *candidate, member) == &account) {
        groups.push_back(candidate.get());
        break;
      }
    }
  }
  return groups;
}

}  // namespace lw::platform::lab
