/*
 * Generates a 60-machine lab and runs one create of a per-user desktop link over all of its
 * machines. For each machine that succeeded with nobody logged on, it then finds where the link
 * must be from the lab's own files, without using the program. The last user comes from the
 * machine's HKLM hive, that user's SID from the lab JSON, the profile folder from ProfileList, and
 * the desktop folder from the user's NTUSER.DAT. The profile folders on disk are snapshotted
 * before the run and compared after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/lab/generator/LabGenerator.h"
#include "tests/app/cli/RunCliFixture.h"
#include "tests/platform/lab/generator/LabReading.h"

namespace lw::app::cli::test {
namespace {

namespace fs = std::filesystem;
using lw::test::labgen::MachinePath;
using lw::test::labgen::ReadHive;
using lw::test::labgen::TextValue;
using nlohmann::json;

constexpr const char* kProfileList = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr const char* kShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kLinkFile = "Desk Note.lnk";

// MachinePath uses this system root to resolve a stored path into the lab folder. Versions 4.0 and
// 5.0 use WINNT, 5.1 and 5.2 use WINDOWS, and any other version uses Windows.
std::string SystemRootFor(const std::string& os) {
  if (os == "4.0" || os == "5.0") return "C:\\WINNT";
  if (os == "5.1" || os == "5.2") return "C:\\WINDOWS";
  return "C:\\Windows";
}

// Any version that does not start with "4." or "5." counts. For example, "6.1" is true and "5.2"
// is false.
bool VistaFamily(const std::string& os) {
  return os.rfind("4.", 0) != 0 && os.rfind("5.", 0) != 0;
}

// The last user of a machine, read from its own registry as the logon screen keeps it.
std::pair<std::string, std::string> LastUser(const platform::regfile::RegDocument& hive,
                                             const std::string& os) {
  if (VistaFamily(os)) {
    const auto sam =
        TextValue(hive, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication\\LogonUI",
                  "LastLoggedOnSAMUser");
    if (!sam) return {};
    const auto slash = sam->find('\\');
    return {sam->substr(0, slash), sam->substr(slash + 1)};
  }
  // Older versions keep the domain and the user in two separate Winlogon values. A value that is
  // missing reads as empty.
  const std::string winlogon = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
  return {TextValue(hive, winlogon, "DefaultDomainName").value_or(""),
          TextValue(hive, winlogon, "DefaultUserName").value_or("")};
}

// A local account is looked up on the machine itself when the domain equals the machine's name;
// otherwise, or if no local match is found, the lab's domains are searched. The SID is the owner's
// SID, a dash, and the account's rid as JSON prints it. For example, rid 1001 gives "<sid>-1001".
// An unknown account gives an empty string.
std::string SidOf(const json& lab, const json& machine, const std::string& domain,
                  const std::string& user) {
  if (domain == machine["name"] && machine.contains("accounts")) {
    for (const auto& a : machine["accounts"])
      if (a["name"] == user) return machine["sid"].get<std::string>() + "-" + a["rid"].dump();
  }
  for (const auto& d : lab["domains"]) {
    if (d["name"] != domain || !d.contains("accounts")) continue;
    for (const auto& a : d["accounts"])
      if (a["name"] == user) return d["sid"].get<std::string>() + "-" + a["rid"].dump();
  }
  return {};
}

// The profile folders of a machine, as they are on disk.
std::set<fs::path> ProfileFolders(const fs::path& machineFolder) {
  std::set<fs::path> folders;
  for (const char* root : {"C/Users", "C/Documents and Settings", "C/WINNT/Profiles"}) {
    const fs::path dir = machineFolder / root;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_directory()) folders.insert(entry.path());
  }
  return folders;
}

class NobodyLoggedOnPlacementTest : public RunCliTest {};

// Where nobody is logged on the worker mounts the last user's hive; the link goes to that user's
// own desktop as the machine records it, never into a profile made up from the administrator's
// computer. Checked against the generated lab's files, independently of the program.
TEST_F(NobodyLoggedOnPlacementTest, PerUserLinksGoIntoTheLastUsersRealProfile) {
  labgen::LabSettings settings;
  settings.machines = 60;
  settings.seed = 11;
  settings.timeScale = 0;
  // lab_ now points at the generated lab instead of the fixture lab.
  lab_ = temp_.path() / "generated";
  labgen::GenerateLab(settings, lab_);
  const json lab = lw::test::labgen::ReadLabJson(lab_);

  // The snapshot taken before the run, so the check inside the loop can prove that the run created
  // no profile folder on any machine.
  std::map<std::string, std::set<fs::path>> before;
  for (const auto& m : lab["machines"])
    before[m["name"]] = ProfileFolders(lab_ / m["name"].get<std::string>());

  ASSERT_EQ(Cli({"definitions", "add", "--name", "Desk", "--link-name", "Desk Note", "--target",
                 "%windir%\\notepad.exe", "--location", "rsfDeskTop"})
                .code,
            0);
  const CliResult run =
      Cli({"--json", "create", "--definition", "Desk", "--all-lab-machines", "--threads", "8"});
  ASSERT_NE(run.out, "") << run.err;
  const json report = json::parse(run.out);

  int placedWithoutLogon = 0, vistaWithoutLogon = 0;
  for (const auto& outcome : report["machines"]) {
    const std::string name = outcome["machine"];
    SCOPED_TRACE(name);
    const json* machine = nullptr;
    for (const auto& m : lab["machines"])
      if (m["name"] == name) machine = &m;
    ASSERT_NE(machine, nullptr);
    const fs::path folder = lab_ / name;
    // No run creates a profile folder.
    EXPECT_EQ(ProfileFolders(folder), before[name]);
    // Machines with a logged-on user, machines that failed, and the lab's local computer are
    // skipped. What is left are the placements made through the last user's hive.
    if (machine->contains("interactiveUser") || outcome["state"] != "succeeded") continue;
    if (lab["localComputer"] == name) continue;

    const std::string os = (*machine)["os"];
    const auto hive = ReadHive(folder / "HKLM.reg");
    const auto [domain, user] = LastUser(hive, os);
    const std::string sid = SidOf(lab, *machine, domain, user);
    ASSERT_FALSE(sid.empty()) << domain << "\\" << user;
    // The user's profile folder comes from that SID's key under ProfileList, and MachinePath maps
    // it into this machine's folder in the lab.
    const auto imagePath =
        TextValue(hive, std::string(kProfileList) + "\\" + sid, "ProfileImagePath");
    ASSERT_TRUE(imagePath) << sid;
    const fs::path profile = MachinePath(folder, *imagePath, SystemRootFor(os));
    const auto desktop = TextValue(ReadHive(profile / "NTUSER.DAT"), kShellFolders, "Desktop");
    ASSERT_TRUE(desktop);
    const fs::path link = MachinePath(folder, *desktop, SystemRootFor(os)) / kLinkFile;
    EXPECT_TRUE(fs::is_regular_file(link)) << link;
    // The reported path must name the last user, so the link was not placed in some other profile.
    EXPECT_NE(outcome["path"].get<std::string>().find(user), std::string::npos) << outcome["path"];
    ++placedWithoutLogon;
    if (VistaFamily(os)) {
      ++vistaWithoutLogon;
      // On Vista-family machines, the reported UNC path is built from the profile folder that was
      // actually found, under Users.
      EXPECT_EQ(outcome["path"], "\\\\" + name + "\\C$\\Users\\" + profile.filename().string() +
                                     "\\Desktop\\" + kLinkFile);
    }
  }
  // These floors make sure the generated lab really had such machines, so the loop cannot pass
  // just by skipping every machine.
  EXPECT_GE(placedWithoutLogon, 5);
  EXPECT_GE(vistaWithoutLogon, 1);
}

}  // namespace
}  // namespace lw::app::cli::test
