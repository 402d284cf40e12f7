#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/lab/generator/LabGenerator.h"
#include "tests/platform/lab/generator/LabReading.h"
#include "tests/support/TestSupport.h"

namespace lw::labgen {
namespace {

using nlohmann::json;
using test::labgen::DwordValue;
using test::labgen::MachinePath;
using test::labgen::ReadHive;
using test::labgen::TextValue;

constexpr const char* kNtCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* kProfileList = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr const char* kUserShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const char* kShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::string SystemRootFor(const std::string& os) {
  if (os == "4.0" || os == "5.0") return "C:\\WINNT";
  if (os == "5.1" || os == "5.2") return "C:\\WINDOWS";
  return "C:\\Windows";
}

// One generated lab, shared by the tests below: generating it is the slow part.
class GeneratedLab : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<test::TempDir>();
    LabSettings settings;
    settings.machines = 120;
    settings.seed = 5;
    settings.timeScale = 0;
    GenerateLab(settings, dir_->path());
    lab_ = test::labgen::ReadLabJson(dir_->path());
  }
  static void TearDownTestSuite() {
    test::labgen::RemoveLab(dir_->path());
    dir_.reset();
  }

  static std::filesystem::path Folder(const json& machine) {
    return dir_->path() / machine["name"].get<std::string>();
  }

  // The SID of "DOMAIN\user": a domain account, or a local account of `machine`.
  static std::string SidOf(const json& machine, const std::string& account) {
    const auto slash = account.find('\\');
    const std::string domain = account.substr(0, slash);
    const std::string user = account.substr(slash + 1);
    if (domain == machine["name"]) {
      for (const auto& a : machine["accounts"]) {
        if (a["name"] == user) return machine["sid"].get<std::string>() + "-" + a["rid"].dump();
      }
    }
    for (const auto& d : lab_["domains"]) {
      if (d["name"] != domain) continue;
      for (const auto& a : d["accounts"]) {
        if (a["name"] == user) return d["sid"].get<std::string>() + "-" + a["rid"].dump();
      }
    }
    return "";
  }

  static std::unique_ptr<test::TempDir> dir_;
  static json lab_;
};

std::unique_ptr<test::TempDir> GeneratedLab::dir_;
json GeneratedLab::lab_;

TEST_F(GeneratedLab, EveryMachineHiveMatchesItsEntryInLabJson) {
  for (const auto& m : lab_["machines"]) {
    SCOPED_TRACE(m["name"].get<std::string>());
    const auto hive = ReadHive(Folder(m) / "HKLM.reg");
    EXPECT_EQ(hive.rootName, "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(hive.encoding, platform::regfile::RegFileEncoding::Utf16LeBom);
    const std::string os = m["os"];
    EXPECT_EQ(TextValue(hive, kNtCurrentVersion, "CurrentVersion"), os);
    EXPECT_EQ(TextValue(hive, kNtCurrentVersion, "SystemRoot"), SystemRootFor(os));
    EXPECT_TRUE(TextValue(hive, kNtCurrentVersion, "ProductName").has_value());

    // The last user to log on is the one logged on now.
    const std::string winlogon = std::string(kNtCurrentVersion) + "\\Winlogon";
    const auto lastUser = TextValue(hive, winlogon, "DefaultUserName");
    const auto lastDomain = TextValue(hive, winlogon, "DefaultDomainName");
    ASSERT_TRUE(lastUser && lastDomain);
    if (m.contains("interactiveUser")) {
      EXPECT_EQ(*lastDomain + "\\" + *lastUser, m["interactiveUser"].get<std::string>());
    }
    const auto samUser =
        TextValue(hive, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication\\LogonUI",
                  "LastLoggedOnSAMUser");
    if (os >= "6.0") {
      EXPECT_EQ(samUser, *lastDomain + "\\" + *lastUser);
    } else {
      EXPECT_FALSE(samUser.has_value());
    }

    // RemoteRegistry's start type follows its state; NT 4 has no such service.
    const auto start =
        DwordValue(hive, "SYSTEM\\CurrentControlSet\\Services\\RemoteRegistry", "Start");
    if (os == "4.0") {
      EXPECT_FALSE(start.has_value());
      EXPECT_FALSE(m.contains("services"));
    } else {
      const std::string state = m["services"]["RemoteRegistry"]["state"];
      const std::map<std::string, std::uint32_t> startOf = {
          {"running", 2}, {"stopped", 3}, {"disabled", 4}};
      EXPECT_EQ(start, startOf.at(state));
    }

    const auto arch =
        TextValue(hive, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                  "PROCESSOR_ARCHITECTURE");
    EXPECT_EQ(hive.root->FindPath("SOFTWARE\\Wow6432Node") != nullptr, arch == "AMD64");
  }
}

TEST_F(GeneratedLab, ProfilesInTheRegistryExistOnDiskWithTheirHives) {
  int interactive = 0;
  for (const auto& m : lab_["machines"]) {
    SCOPED_TRACE(m["name"].get<std::string>());
    const auto hive = ReadHive(Folder(m) / "HKLM.reg");
    const std::string systemRoot = SystemRootFor(m["os"]);
    const auto list = hive.root->FindPath(kProfileList);
    ASSERT_TRUE(list);
    for (const auto& key : list->subKeys()) {
      const auto imagePath =
          TextValue(hive, std::string(kProfileList) + "\\" + key->name(), "ProfileImagePath");
      ASSERT_TRUE(imagePath);
      const auto folder = MachinePath(Folder(m), *imagePath, systemRoot);
      EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
      if (key->name() == "S-1-5-18") continue;  // SYSTEM's hive is no profile file
      const auto user = ReadHive(folder / "NTUSER.DAT");
      EXPECT_EQ(user.rootName, "HKEY_CURRENT_USER");
    }

    if (!m.contains("interactiveUser")) continue;
    ++interactive;
    // The interactive user's profile: listed under its SID, with its shell folders on disk.
    const std::string sid = SidOf(m, m["interactiveUser"]);
    ASSERT_FALSE(sid.empty());
    const auto imagePath =
        TextValue(hive, std::string(kProfileList) + "\\" + sid, "ProfileImagePath");
    ASSERT_TRUE(imagePath) << sid;
    const auto home = MachinePath(Folder(m), *imagePath, systemRoot);
    const auto user = ReadHive(home / "NTUSER.DAT");
    EXPECT_EQ(TextValue(user, kUserShellFolders, "Desktop"), "%USERPROFILE%\\Desktop");
    EXPECT_EQ(user.root->FindPath(kUserShellFolders)->FindValue("Desktop")->type,
              platform::RegType::ExpandSz);
    for (const char* name : {"Desktop", "Programs", "Startup", "AppData", "Personal", "SendTo"}) {
      const auto path = TextValue(user, kShellFolders, name);
      ASSERT_TRUE(path) << name;
      EXPECT_TRUE(std::filesystem::is_directory(MachinePath(Folder(m), *path, systemRoot)))
          << *path;
    }
  }
  // About six in ten machines have someone logged on.
  EXPECT_GT(interactive, 40);
  EXPECT_LT(interactive, 95);
}

TEST_F(GeneratedLab, AllUsersFoldersOfTheMachineHiveExistOnDisk) {
  for (const auto& m : lab_["machines"]) {
    SCOPED_TRACE(m["name"].get<std::string>());
    const auto hive = ReadHive(Folder(m) / "HKLM.reg");
    const auto key = hive.root->FindPath(
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    ASSERT_TRUE(key);
    for (const char* name : {"Common Desktop", "Common Programs", "Common Startup"}) {
      const auto path = TextValue(
          hive, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", name);
      ASSERT_TRUE(path) << name;
      EXPECT_TRUE(std::filesystem::is_directory(MachinePath(Folder(m), *path, "")));
    }
  }
}

TEST_F(GeneratedLab, PhysicalMemoryListEndsWithTheLengthOfItsLastRange) {
  for (const auto& m : lab_["machines"]) {
    SCOPED_TRACE(m["name"].get<std::string>());
    const auto hive = ReadHive(Folder(m) / "HKLM.reg");
    const auto key =
        hive.root->FindPath("HARDWARE\\RESOURCEMAP\\System Resources\\Physical Memory");
    ASSERT_TRUE(key);
    const auto* value = key->FindValue(".Translated");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, platform::RegType::ResourceList);
    const auto& d = value->data;
    ASSERT_GE(d.size(), 20u);
    const std::uint32_t ranges =
        d[16] | d[17] << 8 | d[18] << 16 | static_cast<std::uint32_t>(d[19]) << 24;
    ASSERT_EQ(d.size(), 20u + 16u * ranges);
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < ranges; ++i) {
      const std::size_t at = 20 + 16 * i;
      EXPECT_EQ(d[at], 3);  // memory
      total += d[at + 12] | d[at + 13] << 8 | d[at + 14] << 16 |
               static_cast<std::uint64_t>(d[at + 15]) << 24;
    }
    EXPECT_GT(total, 60ull << 20);
    EXPECT_NE(d[d.size() - 1] | d[d.size() - 2] | d[d.size() - 3] | d[d.size() - 4], 0);
  }
}

TEST_F(GeneratedLab, LabJsonDescribesARealisticNetwork) {
  const std::string identity = lab_["identity"];
  EXPECT_EQ(identity, lab_["domains"][0]["name"].get<std::string>() + "\\Administrator");
  EXPECT_FALSE(SidOf(json::object({{"name", ""}}), identity).empty());

  int workgroups = 0;
  std::map<std::string, std::string> controllers;  // domain -> controller
  for (const auto& d : lab_["domains"]) {
    if (!d.contains("sid")) {
      ++workgroups;
      EXPECT_EQ(d["name"], "WORKGROUP");
      continue;
    }
    controllers[d["name"]] = d["controller"];
  }
  EXPECT_EQ(workgroups, 1);
  EXPECT_GE(controllers.size(), 2u);
  EXPECT_LE(controllers.size(), 3u);

  int offline = 0;
  int locked = 0;
  const std::string firstDomain = lab_["domains"][0]["name"];
  for (const auto& m : lab_["machines"]) {
    const std::string name = m["name"];
    SCOPED_TRACE(name);
    EXPECT_EQ(m["address"].get<std::string>().rfind("10.", 0), 0u);
    bool netbt = false;
    for (const auto& t : m["transports"]) {
      netbt = netbt || (t["name"].get<std::string>().find("NetBT_Tcpip") != std::string::npos &&
                        t["qos"] == 65535);
    }
    EXPECT_TRUE(netbt);
    if (!m["ping"].get<bool>()) {
      ++offline;
      EXPECT_FALSE(m.contains("interactiveUser"));
    }
    const auto& admins = m["administrators"];
    const bool member = controllers.count(m["domain"]) > 0;
    const bool identityAdmin =
        std::find(admins.begin(), admins.end(), firstDomain + "\\Domain Admins") != admins.end() ||
        std::find(admins.begin(), admins.end(), identity) != admins.end();
    if (member && !identityAdmin) ++locked;
    const auto controller = controllers.find(m["domain"]);
    if (controller != controllers.end() && controller->second == name) {
      const auto hive = ReadHive(Folder(m) / "HKLM.reg");
      EXPECT_EQ(
          TextValue(hive, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", "ProductType"),
          "LanmanNT");
    }
    if (name == "ADMINPC") {
      EXPECT_EQ(m["domain"], firstDomain);
      EXPECT_TRUE(m["os"] == "5.1" || m["os"] == "6.0");
      EXPECT_EQ(m["interactiveUser"], identity);
      EXPECT_TRUE(identityAdmin);
    }
  }
  for (const auto& [domain, controller] : controllers) {
    EXPECT_TRUE(std::filesystem::is_directory(dir_->path() / controller)) << domain;
  }
  EXPECT_GE(offline, 5);  // 8 % of the machines
  EXPECT_GE(locked, 3);   // 5 % of the domain members
}

}  // namespace
}  // namespace lw::labgen
