/*
 * Plans a domain's account database from a random generator. PlanDomain invents people with unique
 * logon names and passwords, builds the fixed built-in accounts and groups, and places the first
 * people in the admin and helpdesk groups. FindAccount looks accounts up by name without regard to
 * case, and PeopleOf picks the people out by excluding built-in RIDs. Every value comes from the
 * Rng in a fixed order of calls, so the same seed gives the same domain.
 */
#include "platform/lab/generator/DomainPlanner.h"

#include <set>

#include "platform/lab/generator/NameCatalog.h"

namespace lw::labgen {
namespace {

// Lowers only ASCII A–Z; all other bytes, including UTF-8 sequences, pass through unchanged.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

// An account counts as built-in when its RID is below 1000 or equals the Helpdesk group's RID.
// People get RIDs from kRidHelpdesk + 1 upward, so no person counts as built-in.
bool IsBuiltIn(const Account& account) {
  return account.rid < 1000 || account.rid == kRidHelpdesk;
}

}  // namespace

const Account* Domain::FindAccount(const std::string& account) const {
  for (const auto& a : accounts) {
    // Linear match that ignores case. It returns the first hit or nullptr, and the pointer is
    // valid only while accounts is unchanged.
    if (Lower(a.name) == Lower(account)) return &a;
  }
  return nullptr;
}

std::string PickPassword(Rng& rng) {
  static const char* const kWords[] = {"Summer", "Winter", "Autumn", "Spring", "Welcome",
                                       "Monday", "Falcon", "Harbor", "Orchid", "Cobalt"};
  static const char* const kMarks[] = {"!", "#", "$", "?", "."};
  // For example, drawing "Falcon", 42 and "!" gives "Falcon42!".
  return std::string(rng.Pick(kWords)) + std::to_string(rng.Between(10, 99)) + rng.Pick(kMarks);
}

std::string PickAuthoritySid(Rng& rng) {
  const std::uint32_t a = rng.SidPart();
  const std::uint32_t b = rng.SidPart();
  const std::uint32_t c = rng.SidPart();
  return "S-1-5-21-" + std::to_string(a) + "-" + std::to_string(b) + "-" + std::to_string(c);
}

Domain PlanDomain(Rng& rng, const std::string& name, int users, int timezoneMinutesWest) {
  Domain domain;
  domain.name = name;
  domain.dnsName = Lower(name) + ".example";
  domain.sid = PickAuthoritySid(rng);
  domain.timezoneMinutesWest = timezoneMinutesWest;

  std::vector<Account> people;
  // Seeded with the lower-case built-in names so that no person's logon collides with them. A
  // clash gets 2, 3, … appended, so a second "jsmith" becomes "jsmith2".
  std::set<std::string> taken = {"administrator", "guest", "krbtgt"};
  std::uint32_t rid = kRidHelpdesk + 1;
  for (int i = 0; i < users; ++i) {
    const std::string_view first = rng.Pick(FirstNames());
    const std::string_view last = rng.Pick(Surnames());
    std::string logon = LogonNameOf(first, last);
    for (int n = 2; taken.count(logon); ++n)
      logon = LogonNameOf(first, last) + std::to_string(n);
    taken.insert(logon);
    Account person;
    person.name = logon;
    person.rid = rid++;
    person.password = PickPassword(rng);
    person.fullName = std::string(first) + " " + std::string(last);
    people.push_back(person);
  }

  // These draws come after all of the people's draws. Adding or reordering Rng calls above changes
  // this password and the krbtgt key for the same seed.
  Account administrator{"Administrator", kRidAdministrator, "user", PickPassword(rng), {}, ""};
  Account guest{"Guest", kRidGuest, "user", "", {}, ""};
  Account krbtgt{"krbtgt", 502, "user", rng.Hex(16), {}, ""};
  Account admins{"Domain Admins", kRidDomainAdmins, "group", "", {"Administrator"}, ""};
  Account everyone{"Domain Users", kRidDomainUsers, "group", "", {"Administrator", "krbtgt"}, ""};
  Account helpdesk{"Helpdesk", kRidHelpdesk, "group", "", {}, ""};
  // People 0 and 1 join Domain Admins, people 2 to 4 join Helpdesk, and everyone joins Domain
  // Users. With fewer than five people the later groups get fewer members, or none.
  for (std::size_t i = 0; i < people.size(); ++i) {
    if (i < 2) admins.members.push_back(people[i].name);  // the IT staff
    if (i >= 2 && i < 5) helpdesk.members.push_back(people[i].name);
    everyone.members.push_back(people[i].name);
  }

  // Built-in accounts come first, then the people in the order they were created.
  domain.accounts = {administrator, guest, krbtgt, admins, everyone, helpdesk};
  domain.accounts.insert(domain.accounts.end(), people.begin(), people.end());
  return domain;
}

std::vector<const Account*> PeopleOf(const Domain& domain) {
  std::vector<const Account*> people;
  for (const auto& account : domain.accounts) {
    // The pointers point into domain.accounts and are valid only while that vector is not changed.
    if (account.type == "user" && !IsBuiltIn(account)) people.push_back(&account);
  }
  return people;
}

}  // namespace lw::labgen
