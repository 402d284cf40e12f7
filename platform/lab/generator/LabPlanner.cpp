/*
 * Turns LabSettings into a complete LabModel in fixed phases, each drawing from its own generator
 * forked off one seeded root. It picks the domain names, splits the machines among the domains
 * with Split, and builds the domains and the workgroup. It then adds machines in a set order: per
 * domain its controller, then the administrator's PC in the first domain, then the ordinary
 * machines, and the workgroup last. Addresses come next, then the exact offline, locked-down and
 * faulty shares, then the per-machine details, administrators, users and registration.
 * AssignAddresses depends on that order, because each domain's machines must sit next to each
 * other.
 */
#include "platform/lab/generator/LabPlanner.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/lab/generator/DomainPlanner.h"
#include "platform/lab/generator/MachinePlanner.h"
#include "platform/lab/generator/NameCatalog.h"
#include "platform/lab/generator/OsDeck.h"
#include "platform/lab/generator/ProfilePlanner.h"

namespace lw::labgen {
namespace {

// The same name is stored as lab.localComputer and given to the administrator's PC, so readers of
// the model can find that machine by name.
constexpr const char* kLocalComputer = "ADMINPC";

std::string Lower(std::string text) {
  for (char& c : text) {
    // Only ASCII A–Z are changed (+32 turns 'A' into 'a'); every other byte passes through
    // unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

std::string Numbered(const std::string& prefix, int n, std::size_t width) {
  std::string digits = std::to_string(n);
  // Pads on the left but never truncates: ("FS", 7, 2) gives "FS07", and ("FS", 123, 2) gives
  // "FS123".
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return prefix + digits;
}

// Splits `total` into parts proportional to `weights`, by largest remainders.
std::vector<int> Split(int total, const std::vector<int>& weights) {
  int sum = 0;
  for (int w : weights)
    sum += w;
  std::vector<int> parts(weights.size(), 0);
  std::vector<std::pair<int, std::size_t>> remainders;
  int assigned = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    // Floor share first. For total 7 and weights {5,3,2} (sum 10): 35/10=3 r5, 21/10=2 r1, 14/10=1
    // r4, so 6 are assigned and the leftover unit goes to the largest remainder (index 0), giving
    // {4,2,1}. Needs a positive weight sum.
    parts[i] = total * weights[i] / sum;
    assigned += parts[i];
    remainders.emplace_back(total * weights[i] % sum, i);
  }
  // The sort is stable, so on equal remainders the earlier weight, which is the earlier domain,
  // gets the extra unit.
  std::stable_sort(remainders.begin(), remainders.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t k = 0; assigned < total; ++k, ++assigned) {
    ++parts[remainders[k % remainders.size()].second];
  }
  return parts;
}

// `count` of the candidates, chosen at random.
std::vector<std::size_t> Choose(Rng& rng, std::vector<std::size_t> candidates, int count) {
  rng.Shuffle(candidates);
  // A negative count yields an empty selection, and a count above the pool size takes the whole
  // shuffled pool.
  candidates.resize(std::min(candidates.size(), static_cast<std::size_t>(std::max(count, 0))));
  return candidates;
}

int Fraction(double fraction, std::size_t of) {
  // Rounds to the nearest integer: Fraction(0.04, 20) = lround(0.8) = 1, and Fraction(0.08, 56) =
  // lround(4.48) = 4.
  return static_cast<int>(std::lround(fraction * static_cast<double>(of)));
}

// Gives machines their names: a kind or department prefix and a number counted lab-wide.
class Namer {
 public:
  std::string Next(const std::string& prefix, std::size_t width) {
    // Each prefix has its own counter, starting from 0 and incremented before use, so the first
    // "FS" is FS01. One Namer serves the whole lab, so numbers never restart per domain.
    return Numbered(prefix, ++counters_[prefix], width);
  }

 private:
  std::map<std::string, int> counters_;
};

struct ServerKind {
  const char* prefix;
  const char* comment;
};

constexpr ServerKind kServerKinds[] = {
    {"FS", "File server"},         {"PRN", "Print server"},        {"SQL", "Database server"},
    {"APP", "Application server"}, {"WEB", "Intranet web server"}, {"BKP", "Backup server"}};
constexpr ServerKind kWorkgroupKinds[] = {{"KIOSK", "Lobby kiosk"},
                                          {"TEST", "Test bench"},
                                          {"LAB", "Instrument PC"},
                                          {"GUEST", "Guest laptop"}};

// Stores the address of `os`, so the referenced release must outlive the returned Machine. The
// caller may replace the role and name afterwards.
Machine NewMachine(const std::string& name, const Domain& domain, const OsRelease& os, Role role) {
  Machine m;
  m.name = name;
  m.domain = domain.name;
  m.dnsDomain = domain.dnsName;
  m.os = &os;
  m.family = FamilyOf(os);
  m.role = role;
  return m;
}

// A server OS overrides the incoming role to Server and takes a server-kind name with width 2. Any
// other OS gets a department name: one in four draws become laptops ("-LT"), the rest desktops
// ("-PC"), with width 3.
void NameOrdinaryMachine(Machine& m, Rng& rng, Namer& namer) {
  if (m.os->server) {
    const ServerKind& kind = rng.Pick(kServerKinds);
    m.role = Role::Server;
    m.name = namer.Next(kind.prefix, 2);
    m.comment = rng.Chance(0.8) ? kind.comment : "";
    return;
  }
  const Department& dept = rng.Pick(Departments());
  m.role = rng.Chance(0.25) ? Role::Laptop : Role::Desktop;
  m.name = namer.Next(std::string(dept.prefix) + (m.role == Role::Laptop ? "-LT" : "-PC"), 3);
  if (rng.Chance(0.65)) {
    m.comment = std::string(dept.title) + (m.role == Role::Laptop ? " laptop" : " desk");
  }
}

void AssignAddresses(LabModel& lab) {
  // Each domain starts its own /24 of 10.20.0.0/16 (and on, for huge labs), hosts from .10.
  int subnet = 0;
  int host = 0;
  std::string domain;
  for (auto& m : lab.machines) {
    // `host > 0` keeps the very first machine from skipping subnet 0, since `domain` starts empty.
    if (m.domain != domain && host > 0) {
      ++subnet;
      host = 0;
    }
    domain = m.domain;
    // Caps each /24 at 200 hosts, so host addresses run from .10 to .209.
    if (host == 200) {
      ++subnet;
      host = 0;
    }
    m.address = "10." + std::to_string(20 + subnet / 256) + "." + std::to_string(subnet % 256) +
                "." + std::to_string(10 + host++);
  }
}

// Returns principal names only; whether the identity (first domain's Administrator) is one of them
// is resolved elsewhere. For machines outside the first domain, the first domain's Domain Admins
// is added so the identity keeps rights there too.
std::vector<std::string> AdministratorsOf(const Machine& m, const LabModel& lab, Rng& rng) {
  const std::string& first = lab.domains[0].name;
  if (m.role == Role::DomainController) {
    std::vector<std::string> admins = {m.domain + "\\Administrator", m.domain + "\\Domain Admins"};
    if (m.domain != first) admins.push_back(first + "\\Domain Admins");
    return admins;
  }
  std::vector<std::string> admins = {m.name + "\\Administrator"};
  if (m.dnsDomain.empty()) return admins;  // a workgroup machine knows only its own accounts
  if (m.lockedDown) {
    // Handed over to a team of its own: the domain's administrators were taken out.
    if (rng.Chance(0.6)) admins.push_back(m.domain + "\\Helpdesk");
    return admins;
  }
  admins.push_back(m.domain + "\\Domain Admins");
  if (m.domain != first) admins.push_back(first + "\\Domain Admins");
  if (rng.Chance(0.15)) admins.push_back(m.domain + "\\Helpdesk");
  return admins;
}

void PlanFaults(Machine& m, Rng& rng) {
  // Exactly one kind of fault per chosen machine, picked by Below(3).
  switch (rng.Below(3)) {
    case 0:
      m.faults.refuseAfterCalls = rng.Between(20, 200);
      break;
    case 1:
      m.faults.offlineAfterCalls = rng.Between(10, 120);
      break;
    default:
      m.faults.slowShareMs = rng.Between(100, 800);
      break;
  }
}

}  // namespace

LabModel PlanLab(const LabSettings& settings) {
  // Throws before any random draw, so invalid settings produce no partial lab.
  CheckLabSettings(settings);
  Rng root(settings.seed);
  Rng domainNameRng = root.Fork(1);
  const int n = settings.machines;

  LabModel lab;
  lab.name = settings.name.empty() ? "Generated network (" + std::to_string(n) +
                                         " machines, seed " + std::to_string(settings.seed) + ")"
                                   : settings.name;
  lab.timeScale = settings.timeScale;
  lab.localComputer = kLocalComputer;

  std::vector<std::string> names = settings.domainNames;
  // Without given names, pool entry 0 is always the first domain, followed by one or two of the
  // remaining entries in shuffled order.
  if (names.empty()) {
    std::vector<std::string> pool;
    for (std::size_t i = 1; i < DomainNamePool().size(); ++i) {
      pool.emplace_back(DomainNamePool()[i]);
    }
    domainNameRng.Shuffle(pool);
    names = {std::string(DomainNamePool()[0]), pool[0]};
    if (domainNameRng.Chance(0.5)) names.push_back(pool[1]);
  }
  // Every domain needs its controller besides the administrator's PC.
  names.resize(std::min(names.size(), static_cast<std::size_t>(std::max(1, n - 1))));
  // With n = 1 there are no controllers: the cap above leaves one name, and the single machine is
  // the administrator's PC.
  const int controllers = n >= 2 ? static_cast<int>(names.size()) : 0;
  // Only labs of 20 or more machines get a workgroup: 4% of n, at least one (n = 60 gives
  // lround(2.4) = 2).
  const int workgroupCount = n >= 20 ? std::max(1, Fraction(0.04, static_cast<std::size_t>(n))) : 0;
  // `ordinary` counts workgroup machines too, which is why the OS deck is built with this size and
  // consumed by both loops.
  const int ordinary = n - 1 - controllers;
  std::vector<int> weights;
  for (std::size_t d = 0; d < names.size(); ++d)
    weights.push_back(d == 0 ? 5 : d == 1 ? 3 : 2);
  const std::vector<int> perDomain = Split(ordinary - workgroupCount, weights);

  // Domains and their people: about one person per three quarters of a machine.
  static const int kTimezones[] = {-60, 300, 0, -120, 480};
  Rng domainRng = root.Fork(2);
  for (std::size_t d = 0; d < names.size(); ++d) {
    // With 27 ordinary machines: (27+2)*3/4+5 = 21+5 = 26 users. An empty domain gets (0+2)*3/4+5
    // = 6, raised to the floor of 8.
    const int users = std::max(8, (perDomain[d] + 2) * 3 / 4 + 5);
    // Timezones cycle through the five entries once there are more than five domains.
    lab.domains.push_back(PlanDomain(domainRng, names[d], users, kTimezones[d % 5]));
  }
  // The workgroup is appended after every named domain, so its index is names.size(), and it
  // reuses the first timezone.
  Domain workgroup;
  workgroup.name = kWorkgroupName;
  workgroup.timezoneMinutesWest = kTimezones[0];
  lab.domains.push_back(workgroup);
  lab.identity = lab.domains[0].name + "\\Administrator";

  // The machines: per domain its controller, the administrator's PC in the first, then the
  // ordinary machines; the workgroup last.
  Rng deckRng = root.Fork(3);
  // The deck holds exactly `ordinary` releases. `next` walks it through the domain machines and
  // then the workgroup machines, which together are Split's total plus workgroupCount.
  const auto deck = BuildOsDeck(deckRng, ordinary);
  std::size_t next = 0;
  Rng nameRng = root.Fork(4);
  Namer namer;
  for (std::size_t d = 0; d < names.size(); ++d) {
    Domain& domain = lab.domains[d];
    if (controllers > 0) {
      // At most 11 characters of the domain plus "DC01" keeps the name within 15 characters.
      const std::string dcName = domain.name.substr(0, 11) + "DC01";
      Machine dc =
          NewMachine(dcName, domain, PickControllerRelease(nameRng), Role::DomainController);
      dc.comment = nameRng.Chance(0.7) ? "Domain controller" : "";
      domain.controller = dc.name;
      lab.machines.push_back(dc);
    }
    if (d == 0) {
      // `local` marks this machine so the later offline, locked-down and fault picks skip it.
      Machine pc =
          NewMachine(kLocalComputer, domain, AdminPcRelease(nameRng.Chance(0.5)), Role::Desktop);
      pc.local = true;
      pc.comment = "IT administration";
      lab.machines.push_back(pc);
    }
    for (int k = 0; k < perDomain[d]; ++k) {
      Machine m = NewMachine("", domain, *deck[next++], Role::Desktop);
      NameOrdinaryMachine(m, nameRng, namer);
      lab.machines.push_back(m);
    }
  }
  for (int k = 0; k < workgroupCount; ++k) {
    Machine m = NewMachine("", workgroup, *deck[next++], Role::Desktop);
    const ServerKind& kind = nameRng.Pick(kWorkgroupKinds);
    // A server OS always wins; otherwise only the GUEST kind becomes a laptop.
    m.role = m.os->server                          ? Role::Server
             : std::string(kind.prefix) == "GUEST" ? Role::Laptop
                                                   : Role::Desktop;
    m.name = namer.Next(kind.prefix, 2);
    m.comment = nameRng.Chance(0.5) ? kind.comment : "";
    lab.machines.push_back(m);
  }
  // Runs only once every machine is in place, since addresses depend on the final order.
  AssignAddresses(lab);

  // Offline, locked-down and faulty machines: exact shares, never the administrator's PC or a
  // domain controller, and no machine is more than one of them.
  Rng pickRng = root.Fork(5);
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < lab.machines.size(); ++i) {
    const Machine& m = lab.machines[i];
    if (!m.local && m.role != Role::DomainController) candidates.push_back(i);
  }
  for (std::size_t i :
       Choose(pickRng, candidates, Fraction(settings.offlineFraction, candidates.size()))) {
    lab.machines[i].ping = false;
  }
  std::vector<std::size_t> members;
  // Only online, domain-joined candidates can be locked down; workgroup machines have an empty
  // dnsDomain.
  for (std::size_t i : candidates) {
    if (lab.machines[i].ping && !lab.machines[i].dnsDomain.empty()) members.push_back(i);
  }
  for (std::size_t i :
       Choose(pickRng, members, Fraction(settings.lockedDownFraction, members.size()))) {
    lab.machines[i].lockedDown = true;
  }
  std::vector<std::size_t> healthy;
  for (std::size_t i : candidates) {
    if (lab.machines[i].ping && !lab.machines[i].lockedDown) healthy.push_back(i);
  }
  // Labs under 10 machines get no faults; otherwise 2% of the healthy machines, at least one.
  // Choose clamps this when none are healthy.
  const int faulty = n >= 10 ? std::max(1, Fraction(0.02, healthy.size())) : 0;
  for (std::size_t i : Choose(pickRng, healthy, faulty)) {
    PlanFaults(lab.machines[i], pickRng);
  }

  // Everything else, machine by machine, each from a generator of its own.
  Rng machineRoot = root.Fork(6);
  // Round-robin cursor into each domain's people, indexed like lab.domains.
  std::vector<std::size_t> nextPerson(lab.domains.size(), 0);
  // Drawn from the root itself, so it does not disturb the forked streams already taken.
  const std::string organization(root.Pick(OrganizationNames()));
  for (auto& m : lab.machines) {
    Rng rng = machineRoot.Fork(0);
    m.sid = PickAuthoritySid(rng);
    // Workgroup machines lose their reverse name half the time, domain members 5% of the time.
    // Workgroup names fall under "branch.example".
    m.reverseName =
        rng.Chance(m.dnsDomain.empty() ? 0.5 : 0.05)
            ? ""
            : Lower(m.name) + "." + (m.dnsDomain.empty() ? "branch.example" : m.dnsDomain);
    std::size_t d = 0;
    // Always stops, because every machine's domain was copied from an entry of lab.domains.
    while (lab.domains[d].name != m.domain) {
      ++d;
    }
    const Domain& domain = lab.domains[d];
    m.timezoneMinutesWest = domain.timezoneMinutesWest;
    PlanMachineDetails(m, rng, settings.meanRttMs);
    m.administrators = AdministratorsOf(m, lab, rng);

    UserPlan plan;
    plan.domain = domain.IsWorkgroup() ? nullptr : &domain;
    plan.identityDomain = &lab.domains[0];
    // Mirrors AdministratorsOf: locked-down machines drop the domain's administrators, and
    // workgroup machines know only local accounts.
    plan.identityIsAdmin = !m.lockedDown && plan.domain != nullptr;
    if (plan.domain) {
      // People get machines in turn, so most have one and some have two.
      const auto people = PeopleOf(domain);
      const bool it = m.role == Role::DomainController || m.role == Role::Server;
      // Controllers and servers belong to one of the first two people; other machines take people
      // in turn, so with 26 people and 27 desktops the first person gets two.
      plan.primary = it ? people[rng.Below(2)] : people[nextPerson[d]++ % people.size()];
      // Two draws with the primary skipped, so between zero and two extra users.
      for (int k = 0; k < 2; ++k) {
        const Account* other = rng.Pick(people);
        if (other != plan.primary) plan.others.push_back(other);
      }
    }
    PlanAccountsAndProfiles(m, rng, plan);
    // The registered owner is a person only on desktops and laptops that have a primary user.
    const bool personal = plan.primary && (m.role == Role::Desktop || m.role == Role::Laptop);
    PlanRegistration(m, rng, organization, personal ? plan.primary->fullName : "");
  }
  return lab;
}

}  // namespace lw::labgen
