/*
 * Reads a lab folder's lab.json and renders it as text for people. A Membership index is built
 * from every domain's group member lists; then each machine gets its OS name from its HKLM.reg,
 * its state, its RemoteRegistry state, its faults and an access verdict. The verdict asks whether
 * any of the machine's administrator principals contains the identity, directly or through nested
 * groups. Rows are grouped by upper-cased domain and printed as one table per domains entry, after
 * a summary. Absent or mistyped JSON fields fall back to defaults rather than throwing.
 */
#include "platform/lab/generator/LabTour.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/lab/generator/OsCatalog.h"
#include "platform/regfile/RegFile.h"

namespace lw::labgen {
namespace {

using platform::regfile::UpperName;

using nlohmann::json;

// Returns the fallback when the key is missing or its value is not a string, so malformed fields
// never throw here.
std::string Text(const json& node, const char* key, const std::string& fallback = "") {
  const auto found = node.find(key);
  return found != node.end() && found->is_string() ? found->get<std::string>() : fallback;
}

bool Flag(const json& node, const char* key, bool fallback) {
  const auto found = node.find(key);
  return found != node.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

// Whether `account` ("DOMAIN\name") is `member` or belongs to it through groups of the lab's
// domains.
class Membership {
 public:
  // Indexes each account as "DOMAIN\NAME" to its members. A bare member name is qualified with the
  // group's own domain, and all names pass through UpperName, as lookups do. A repeated account
  // name in one domain keeps the last list.
  explicit Membership(const json& lab) {
    for (const auto& domain : lab.value("domains", json::array())) {
      const std::string name = UpperName(Text(domain, "name"));
      for (const auto& account : domain.value("accounts", json::array())) {
        std::vector<std::string> members;
        for (const auto& member : account.value("members", json::array())) {
          if (!member.is_string()) continue;
          const std::string text = member.get<std::string>();
          members.push_back(
              UpperName(text.find('\\') == std::string::npos ? name + "\\" + text : text));
        }
        groups_[name + "\\" + UpperName(Text(account, "name"))] = members;
      }
    }
  }

  // Normalises both names the same way the keys were, then starts a fresh visited set for this
  // query.
  bool Includes(const std::string& member, const std::string& account) const {
    std::set<std::string> seen;
    return Includes(UpperName(member), UpperName(account), seen);
  }

 private:
  // Depth-first walk from `member` down through nested groups. A group already visited returns
  // false, so cycles such as A in B and B in A end.
  bool Includes(const std::string& member, const std::string& account,
                std::set<std::string>& seen) const {
    if (member == account) return true;
    if (!seen.insert(member).second) return false;
    const auto group = groups_.find(member);
    if (group == groups_.end()) return false;
    for (const auto& inner : group->second) {
      if (Includes(inner, account, seen)) return true;
    }
    return false;
  }

  std::map<std::string, std::vector<std::string>> groups_;
};

// Uses ProductName and CurrentBuildNumber from the hive when it can be read; a missing or
// unparsable file leaves only the lab.json version.
std::string OsName(const std::filesystem::path& folder, const json& machine) {
  const std::string version = Text(machine, "os");
  std::ifstream in(folder / Text(machine, "name") / "HKLM.reg", std::ios::binary);
  if (in) {
    try {
      const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
      const auto document = platform::regfile::ParseRegFile(bytes);
      const auto key = document.root->FindPath("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
      auto text = [&key](const char* name) {
        const auto* value = key ? key->FindValue(name) : nullptr;
        return value ? platform::regfile::Utf16LeToUtf8(value->data) : std::string();
      };
      // Registry string data usually carries a terminating NUL, which would otherwise end up in
      // the printed name.
      auto trim = [](std::string s) {
        while (!s.empty() && s.back() == '\0')
          s.pop_back();
        return s;
      };
      return FriendlyOsName(trim(text("ProductName")), version, trim(text("CurrentBuildNumber")));
    } catch (const std::exception&) {
      // A hive the tour cannot read still has a version.
    }
  }
  return FriendlyOsName("", version, "");
}

std::string RemoteRegistryText(const json& machine) {
  if (Text(machine, "os") == "4.0") return "built in";  // NT 4 serves its registry itself
  const auto services = machine.find("services");
  // A machine without a RemoteRegistry entry is shown as running.
  if (services == machine.end() || !services->contains("RemoteRegistry")) return "running";
  const json& service = (*services)["RemoteRegistry"];
  const std::string state = Text(service, "state", "running");
  const std::string start = Text(service, "start", "succeeds");
  // Only a stopped service whose start does not succeed shows its start outcome; any other state
  // is printed as stored.
  if (state == "stopped" && start != "succeeds") return "stopped, start " + start;
  return state;
}

std::string FaultsText(const json& machine) {
  const auto faults = machine.find("faults");
  if (faults == machine.end()) return "-";
  std::string text;
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  // Absent keys read as 0, and 0 means that fault is off.
  const auto number = [&faults](const char* key) { return faults->value(key, 0ULL); };
  if (number("refuseAfterCalls"))
    add("refuses after " + std::to_string(number("refuseAfterCalls")) + " calls");
  if (number("offlineAfterCalls"))
    add("drops off after " + std::to_string(number("offlineAfterCalls")) + " calls");
  if (number("slowShareMs")) add("slow share +" + std::to_string(number("slowShareMs")) + " ms");
  return text.empty() ? "-" : text;
}

// Renders rows as aligned columns, with the first row as header. Each column is as wide as its
// widest cell; cells get one space plus padding, the last cell none. For example, with "ADMINPC"
// in the Name column, "Name" is followed by 7-4+1 = 4 spaces.
class Table {
 public:
  explicit Table(std::vector<std::string> header) { rows_.push_back(std::move(header)); }
  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  void Print(std::ostream& out) const {
    std::vector<std::size_t> widths(rows_[0].size(), 0);
    for (const auto& row : rows_) {
      for (std::size_t i = 0; i < row.size(); ++i)
        widths[i] = std::max(widths[i], row[i].size());
    }
    for (const auto& row : rows_) {
      std::string line = " ";
      for (std::size_t i = 0; i < row.size(); ++i) {
        line += " " + row[i];
        if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 1, ' ');
      }
      out << line << "\n";
    }
  }

 private:
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace

std::string DescribeLab(const std::filesystem::path& folder) {
  const auto path = folder / "lab.json";
  std::ifstream in(path, std::ios::binary);
  // Both a missing file and a JSON parse error surface as std::runtime_error naming the path.
  if (!in) throw std::runtime_error("cannot open " + path.string());
  json lab;
  try {
    lab = json::parse(in);
  } catch (const json::exception& error) {
    throw std::runtime_error(path.string() + ": " + error.what());
  }
  const std::string identity = Text(lab, "identity");
  const std::string localName = Text(lab, "localComputer");
  const Membership membership(lab);
  const json machines = lab.value("machines", json::array());
  const json domains = lab.value("domains", json::array());

  std::set<std::string> workgroups;
  for (const auto& domain : domains) {
    // A domain entry with no "sid" is treated as a workgroup.
    if (!domain.contains("sid")) workgroups.insert(UpperName(Text(domain, "name")));
  }

  struct Row {
    std::string domain;
    std::vector<std::string> cells;
  };
  std::vector<Row> rows;
  int offline = 0;
  int locked = 0;
  int faulty = 0;
  std::string localOs;
  for (const auto& m : machines) {
    const std::string name = Text(m, "name");
    const std::string domain = Text(m, "domain");
    const bool member = !workgroups.count(UpperName(domain));
    const bool online = Flag(m, "ping", true);
    std::vector<std::string> admins;
    // Without an explicit list, the defaults are the machine's own Administrator and, for domain
    // members, the domain's Domain Admins.
    if (m.contains("administrators")) {
      for (const auto& a : m["administrators"]) {
        if (a.is_string()) admins.push_back(a.get<std::string>());
      }
    } else {
      admins = {name + "\\Administrator"};
      if (member) admins.push_back(domain + "\\Domain Admins");
    }
    bool admin = false;
    for (const auto& a : admins)
      admin = admin || membership.Includes(a, identity);
    const std::string os = OsName(folder, m);
    // Case-insensitive match, so the local computer's OS is found however either name is spelt.
    if (UpperName(name) == UpperName(localName)) localOs = os;
    std::string state = online ? "online" : "offline";
    if (!Flag(m, "browse", true)) state += ", hidden";
    const std::string faults = FaultsText(m);
    offline += online ? 0 : 1;
    // Only domain members where the identity is not an administrator count as locked down;
    // workgroup machines show "local only" instead.
    locked += admin || !member ? 0 : 1;
    faulty += faults == "-" ? 0 : 1;
    // Machines whose domain matches no domains entry still count in the summary but appear in no
    // table.
    rows.push_back({UpperName(domain),
                    {name, os, Text(m, "address", "-"), state,
                     online ? Text(m, "interactiveUser", "-") : "-", RemoteRegistryText(m),
                     admin    ? "admin"
                     : member ? "locked down"
                              : "local only",
                     faults}});
  }

  std::ostringstream out;
  out << "Lab: " << Text(lab, "name", folder.filename().string()) << "\n";
  out << "Local computer: " << localName;
  if (!localOs.empty()) out << " (" << localOs << ")";
  out << ", running as " << identity << "\n";
  out << machines.size() << " machines: " << machines.size() - static_cast<std::size_t>(offline)
      << " online, " << offline << " offline, " << locked << " locked down, " << faulty
      << " with faults\n";
  // Tables follow lab.json's domain order; a domain with no machines prints only its heading.
  for (const auto& domain : domains) {
    const std::string name = Text(domain, "name");
    const bool workgroup = workgroups.count(UpperName(name)) > 0;
    Table table(
        {"Name", "OS", "Address", "State", "Logged on", "RemoteRegistry", "Access", "Faults"});
    std::size_t count = 0;
    for (const auto& row : rows) {
      if (row.domain != UpperName(name)) continue;
      table.Add(row.cells);
      ++count;
    }
    out << "\n" << (workgroup ? "Workgroup " : "Domain ") << name;
    if (!workgroup && !Text(domain, "controller").empty()) {
      out << " (controller " << Text(domain, "controller") << ")";
    }
    out << ": " << count << (count == 1 ? " machine" : " machines") << "\n";
    if (count > 0) table.Print(out);
  }
  return out.str();
}

}  // namespace lw::labgen
