#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "platform/lab/generator/LabGenerator.h"
#include "platform/lab/generator/LabPlanner.h"
#include "tests/platform/lab/generator/LabReading.h"
#include "tests/support/TestSupport.h"

namespace lw::labgen {
namespace {

using test::TempDir;
using test::labgen::ReadLabJson;
using test::labgen::ReadTree;

LabSettings Settings(int machines, std::uint64_t seed) {
  LabSettings settings;
  settings.machines = machines;
  settings.seed = seed;
  settings.timeScale = 0;
  return settings;
}

TEST(LabGenerator, SameSeedAndSizeGiveTheSameBytesAndAnotherSeedAnotherLab) {
  TempDir first, second, other;
  GenerateLab(Settings(40, 11), first.path() / "lab");
  GenerateLab(Settings(40, 11), second.path() / "lab");
  GenerateLab(Settings(40, 12), other.path() / "lab");

  const auto a = ReadTree(first.path() / "lab");
  const auto b = ReadTree(second.path() / "lab");
  ASSERT_GT(a.size(), 40u * 50u);  // folders and files of 40 machines
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].first, b[i].first);
    ASSERT_EQ(a[i].second, b[i].second) << a[i].first;
  }
  EXPECT_NE(test::ReadBytes(first.path() / "lab" / "lab.json"),
            test::ReadBytes(other.path() / "lab" / "lab.json"));
  for (const TempDir* dir : {&first, &second, &other})
    test::labgen::RemoveLab(dir->path() / "lab");
}

TEST(LabGenerator, EveryOsFamilyAppearsOnceTheLabHasFiftyMachines) {
  const std::set<std::string> families = {"4.0", "5.0", "5.1", "5.2", "6.0", "6.1", "6.x"};
  for (const auto& [machines, seed] : std::vector<std::pair<int, std::uint64_t>>{
           {50, 1}, {50, 2}, {50, 3}, {64, 99}, {200, 7}, {1000, 5}}) {
    const LabModel lab = PlanLab(Settings(machines, seed));
    ASSERT_EQ(lab.machines.size(), static_cast<std::size_t>(machines));
    std::set<std::string> seen;
    for (const auto& m : lab.machines) {
      const std::string version(m.os->version);
      seen.insert(version >= "6.2" ? "6.x" : version);
    }
    EXPECT_EQ(seen, families) << machines << " machines, seed " << seed;
  }
}

TEST(LabGenerator, TinyLabsStillHaveTheAdministratorsPcAndItsDomain) {
  for (int machines : {1, 2, 3, 19}) {
    TempDir dir;
    GenerateLab(Settings(machines, 4), dir.path());
    const auto lab = ReadLabJson(dir.path());
    ASSERT_EQ(lab["machines"].size(), static_cast<std::size_t>(machines));
    EXPECT_EQ(lab["localComputer"], "ADMINPC");
    EXPECT_EQ(lab["identity"], "CORP\\Administrator");
    for (const auto& m : lab["machines"]) {
      EXPECT_TRUE(std::filesystem::exists(dir.path() / m["name"].get<std::string>() / "HKLM.reg"));
    }
    test::labgen::RemoveLab(dir.path());
  }
}

TEST(LabGenerator, RefusesBadSettingsAndFoldersInUse) {
  struct Case {
    const char* what;
    LabSettings settings;
  };
  std::vector<Case> cases;
  cases.push_back({"no machines", Settings(0, 1)});
  cases.push_back({"offline above 1", Settings(10, 1)});
  cases.back().settings.offlineFraction = 1.5;
  cases.push_back({"negative time scale", Settings(10, 1)});
  cases.back().settings.timeScale = -1;
  cases.push_back({"domain named WORKGROUP", Settings(10, 1)});
  cases.back().settings.domainNames = {"CORP", "workgroup"};
  cases.push_back({"domain named twice", Settings(10, 1)});
  cases.back().settings.domainNames = {"CORP", "corp"};
  cases.push_back({"domain name with a dot", Settings(10, 1)});
  cases.back().settings.domainNames = {"corp.example"};
  for (const auto& c : cases) {
    TempDir dir;
    EXPECT_THROW(GenerateLab(c.settings, dir.path() / "lab"), std::invalid_argument) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "lab")) << c.what;
  }

  TempDir used;
  test::WriteText(used.path() / "notes.txt", "mine");
  EXPECT_THROW(GenerateLab(Settings(5, 1), used.path()), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(used.path() / "lab.json"));
}

TEST(LabGenerator, WritesAThousandMachines) {
  TempDir dir;
  const auto start = std::chrono::steady_clock::now();
  GenerateLab(Settings(1000, 2024), dir.path());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::cout << "[ timing   ] 1000 machines generated in " << took.count() << " s\n";

  const auto lab = ReadLabJson(dir.path());
  ASSERT_EQ(lab["machines"].size(), 1000u);
  std::set<std::string> names;
  std::set<std::string> addresses;
  for (const auto& m : lab["machines"]) {
    const std::string name = m["name"];
    EXPECT_LE(name.size(), 15u);
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_TRUE(addresses.insert(m["address"].get<std::string>()).second) << name;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / name / "HKLM.reg")) << name;
  }
  const auto removing = std::chrono::steady_clock::now();
  test::labgen::RemoveLab(dir.path());
  const std::chrono::duration<double> removed = std::chrono::steady_clock::now() - removing;
  std::cout << "[ timing   ] and removed in " << removed.count() << " s\n";
}

}  // namespace
}  // namespace lw::labgen
