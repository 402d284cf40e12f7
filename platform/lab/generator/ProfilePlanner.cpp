/*
 * Fills a machine's accounts and profiles. PlanAccountsAndProfiles adds the service profiles
 * first, then local accounts on non-controllers, then ordinary profiles through ProfileBook,
 * chosen by role, the UserPlan and random chances. Last, it records the interactive and last user
 * and flags the matching profile as loaded. ProfileBook holds the Machine by reference and appends
 * to its profiles, so the order of Add calls is the creation order, and each folder name is
 * checked against the profiles added before it.
 */
#include "platform/lab/generator/ProfilePlanner.h"

#include "platform/lab/generator/DomainPlanner.h"
#include "platform/lab/generator/NameCatalog.h"
#include "platform/lab/generator/ShellFolders.h"

namespace lw::labgen {
namespace {

// Folds ASCII letters only; other bytes must match exactly. "Admin" and "ADMIN" match, while
// strings of different length fail at once.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Pads to at least three digits: 7 gives "007", 42 gives "042", 1234 stays "1234".
std::string Padded3(int n) {
  std::string text = std::to_string(n);
  return std::string(text.size() < 3 ? 3 - text.size() : 0, '0') + text;
}

class ProfileBook {
 public:
  explicit ProfileBook(Machine& machine) : m_(machine) {}

  // Service profiles never count, so they neither block nor duplicate an ordinary user's profile.
  bool Has(const std::string& domain, const std::string& user) const {
    for (const auto& p : m_.profiles) {
      if (!p.service && SameIgnoringCase(p.domain, domain) && SameIgnoringCase(p.user, user)) {
        return true;
      }
    }
    return false;
  }

  void Add(const std::string& domain, const std::string& user, const std::string& sid) {
    // A domain and user pair already present, in any letter case, leaves the list unchanged, so
    // branches may call Add for the same account more than once.
    if (Has(domain, user)) return;
    Profile profile;
    profile.domain = domain;
    profile.user = user;
    profile.sid = sid;
    profile.folderName = FreeFolderName(user, domain);
    profile.imagePath = ProfilesDirectoryOf(m_.family) + "\\" + profile.folderName;
    m_.profiles.push_back(profile);
  }

  void AddServiceProfiles() {
    // NT 4 gets no service profiles and 2000 only SYSTEM; XP and later also get LocalService and
    // NetworkService. The Vista test relies on the enum order.
    if (m_.family == OsFamily::Nt4) return;
    Profile system;
    system.domain = "NT AUTHORITY";
    system.user = "SYSTEM";
    system.sid = "S-1-5-18";
    system.folderName = "systemprofile";
    system.imagePath = "%systemroot%\\system32\\config\\systemprofile";
    system.service = true;
    m_.profiles.push_back(system);
    if (m_.family == OsFamily::Win2000) return;
    const bool vista = m_.family >= OsFamily::Vista;
    for (const auto& [sid, name] :
         {std::pair{"S-1-5-19", "LocalService"}, std::pair{"S-1-5-20", "NetworkService"}}) {
      Profile service;
      service.domain = "NT AUTHORITY";
      service.user = name;
      service.sid = sid;
      service.folderName = name;
      service.imagePath = vista ? std::string("%systemroot%\\ServiceProfiles\\") + name
                                : std::string("%SystemDrive%\\Documents and Settings\\") + name;
      service.service = true;
      m_.profiles.push_back(service);
    }
  }

 private:
  bool Taken(const std::string& folder) const {
    for (const auto& p : m_.profiles) {
      if (!p.service && SameIgnoringCase(p.folderName, folder)) return true;
    }
    return false;
  }

  // Windows names a second profile of the same name after the account's domain (NT 4 numbers
  // it), and numbers it when that is taken too.
  std::string FreeFolderName(const std::string& user, const std::string& domain) const {
    if (!Taken(user)) return user;
    // Example outside NT 4: "jsmith" taken, then "jsmith.CORP" taken, gives "jsmith.CORP.000",
    // then ".001". On NT 4 a taken "jsmith" goes straight to "jsmith.000".
    const std::string base = m_.family == OsFamily::Nt4 ? user : user + "." + domain;
    if (m_.family != OsFamily::Nt4 && !Taken(base)) return base;
    for (int n = 0;; ++n) {
      const std::string candidate = base + "." + Padded3(n);
      if (!Taken(candidate)) return candidate;
    }
  }

  Machine& m_;
};

void AddLocalAccounts(Machine& m, Rng& rng) {
  m.accounts.push_back({"Administrator", kRidAdministrator, "user", PickPassword(rng), {}, ""});
  m.accounts.push_back({"Guest", kRidGuest, "user", "", {}, ""});
  if (m.family == OsFamily::Xp) {
    // Remote Assistance's accounts take the first RIDs on XP.
    m.accounts.push_back({"HelpAssistant", 1000, "user", rng.Hex(14), {}, ""});
    m.accounts.push_back({"SUPPORT_388945a0", 1002, "user", rng.Hex(14), {}, ""});
  }
}

std::uint32_t NextLocalRid(const Machine& m) {
  // The result is one above the highest RID at or above 1000, or 1000 when none is. Example: RIDs
  // 1000 and 1002 give 1003.
  std::uint32_t rid = 1000;
  for (const auto& a : m.accounts) {
    if (a.rid >= rid) rid = a.rid + 1;
  }
  return rid;
}

const Account& AddLocalPerson(Machine& m, Rng& rng, const std::string& name,
                              const std::string& fullName) {
  m.accounts.push_back({name, NextLocalRid(m), "user", PickPassword(rng), {}, fullName});
  // The reference stays valid only until the next push onto m.accounts.
  return m.accounts.back();
}

}  // namespace

std::string AccountSid(const std::string& authority, std::uint32_t rid) {
  return authority + "-" + std::to_string(rid);
}

void PlanAccountsAndProfiles(Machine& m, Rng& rng, const UserPlan& plan) {
  ProfileBook book(m);
  book.AddServiceProfiles();
  const bool controller = m.role == Role::DomainController;
  if (!controller) AddLocalAccounts(m, rng);

  std::string interactiveDomain;
  std::string interactiveUser;
  auto addLocal = [&](const Account& a) { book.Add(m.name, a.name, AccountSid(m.sid, a.rid)); };
  auto addDomain = [&](const Domain& d, const Account& a) {
    book.Add(d.name, a.name, AccountSid(d.sid, a.rid));
  };
  // A copy: adding local people below may move the accounts.
  const Account localAdmin = controller ? plan.domain->accounts[0] : m.accounts[0];

  // A local machine gets its own administrator profile and the identity domain's administrator,
  // who is always the interactive user.
  if (m.local) {
    addLocal(localAdmin);
    addDomain(*plan.identityDomain, plan.identityDomain->accounts[0]);
    interactiveDomain = plan.identityDomain->name;
    interactiveUser = "Administrator";
  } else if (controller) {
    const Domain& d = *plan.domain;
    addDomain(d, d.accounts[0]);
    if (plan.primary && rng.Chance(0.5)) addDomain(d, *plan.primary);
    if (m.ping && rng.Chance(0.15)) {
      interactiveDomain = d.name;
      interactiveUser = "Administrator";
    }
  } else if (plan.domain) {
    const Domain& d = *plan.domain;
    if (rng.Chance(m.role == Role::Server ? 0.9 : 0.8)) addLocal(localAdmin);
    if (m.role == Role::Server) {
      if (rng.Chance(0.7)) addDomain(d, d.accounts[0]);
      if (plan.identityIsAdmin && plan.identityDomain != plan.domain && rng.Chance(0.3)) {
        addDomain(*plan.identityDomain, plan.identityDomain->accounts[0]);
      }
      if (m.ping && rng.Chance(0.2)) {
        // The profile may already exist from the 0.7 draw, and Add then skips it; either way the
        // interactive administrator has a profile.
        addDomain(d, d.accounts[0]);
        interactiveDomain = d.name;
        interactiveUser = "Administrator";
      }
    } else if (plan.primary) {
      // Someone once had a local account of the same name: the domain profile gets ".DOMAIN".
      if (rng.Chance(0.07)) {
        // Adding the local account first makes the domain profile's folder, added next, take the
        // ".DOMAIN" form.
        addLocal(AddLocalPerson(m, rng, plan.primary->name, plan.primary->fullName));
      }
      addDomain(d, *plan.primary);
      std::vector<const Account*> used;
      for (const Account* other : plan.others) {
        if (rng.Chance(0.35)) {
          addDomain(d, *other);
          used.push_back(other);
        }
      }
      if (plan.identityIsAdmin && rng.Chance(0.3)) {
        addDomain(*plan.identityDomain, plan.identityDomain->accounts[0]);
      }
      if (m.ping && rng.Chance(0.75)) {
        // Nine times in ten the owner is logged on, and otherwise one of the earlier users who got
        // a profile; with no such users it is always the owner.
        const Account* who = used.empty() || rng.Chance(0.9) ? plan.primary : rng.Pick(used);
        interactiveDomain = d.name;
        interactiveUser = who->name;
      }
    }
  } else {
    addLocal(localAdmin);
    static const char* const kShared[] = {"Owner", "user", "kiosk", "lab"};
    std::string name = rng.Pick(kShared);
    std::string fullName;
    if (rng.Chance(0.4)) {
      const auto first = rng.Pick(FirstNames());
      const auto last = rng.Pick(Surnames());
      name = LogonNameOf(first, last);
      fullName = std::string(first) + " " + std::string(last);
    }
    addLocal(AddLocalPerson(m, rng, name, fullName));
    if (m.ping && rng.Chance(0.5)) {
      interactiveDomain = m.name;
      interactiveUser = name;
    }
  }

  if (!interactiveUser.empty()) {
    m.interactiveUser = interactiveDomain + "\\" + interactiveUser;
    m.lastDomain = interactiveDomain;
    m.lastUser = interactiveUser;
  } else if (plan.primary && plan.domain && !controller && m.role != Role::Server) {
    m.lastDomain = plan.domain->name;
    m.lastUser = plan.primary->name;
  } else {
    // The most recent ordinary profile; every machine has at least one.
    for (const auto& p : m.profiles) {
      if (p.service) continue;
      m.lastDomain = p.domain;
      m.lastUser = p.user;
    }
  }
  // This is reached when no ordinary profile was made, for example a domain workstation without an
  // owner where the 0.8 draw for the administrator failed.
  if (m.lastUser.empty()) {
    addLocal(localAdmin);
    m.lastDomain = m.name;
    m.lastUser = localAdmin.name;
  }
  for (auto& p : m.profiles) {
    // At most one identity is marked loaded, and only while someone is logged on interactively.
    p.loaded = !m.interactiveUser.empty() && !p.service &&
               SameIgnoringCase(p.domain, m.lastDomain) && SameIgnoringCase(p.user, m.lastUser);
  }
}

}  // namespace lw::labgen
