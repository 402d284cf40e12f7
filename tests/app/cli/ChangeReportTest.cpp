// Dry runs and the change report, on the fixture lab.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "tests/app/cli/RunCliFixture.h"

namespace lw::app::cli::test {
namespace {

class ChangeReportTest : public RunCliTest {
 protected:
  void SetUp() override {
    RunCliTest::SetUp();
    AddDemoDefinition();
  }

  nlohmann::json Run(std::vector<std::string> args, int expectedCode) {
    args.insert(args.begin(), "--json");
    args.insert(args.end(),
                {"--definition", "Notepad Link", "--failed", Path("failed.fcl").string()});
    const CliResult result = Cli(args);
    EXPECT_EQ(result.code, expectedCode) << result.out << result.err;
    return nlohmann::json::parse(result.out);
  }

  static constexpr const char* kXp01Link =
      R"(\\XP01\C$\Documents and Settings\jsmith.CORP\Desktop\Notepad.lnk)";
  fs::path Xp01Link() const {
    return lab_ / "XP01" / "C" / "Documents and Settings" / "jsmith.CORP" / "Desktop" /
           "Notepad.lnk";
  }
};

TEST_F(ChangeReportTest, ADryRunGoesUpToTheActionAndChangesNothing) {
  const nlohmann::json created =
      Run({"create", "--dry-run", R"(CORP\XP01)", R"(CORP\VISTA01)", R"(CORP\OFFLINE01)"}, 1);
  EXPECT_EQ(created["dryRun"], true);
  const nlohmann::json& machines = created["machines"];
  EXPECT_EQ(machines[0]["change"], "changed");
  EXPECT_EQ(machines[0]["path"], kXp01Link);
  EXPECT_EQ(machines[0]["text"], std::string("would write ") + kXp01Link);
  // Nobody is logged on to VISTA01: its last user's hive was loaded, and unloaded as ever.
  const std::string vistaPath = machines[1]["path"];
  EXPECT_EQ(vistaPath.rfind(R"(\\VISTA01\C$\)", 0), 0u) << vistaPath;
  EXPECT_TRUE(vistaPath.ends_with(R"(\Desktop\Notepad.lnk)")) << vistaPath;
  EXPECT_EQ(machines[1]["statusRows"].back()["description"],
            "Unloading current user registry hive after processing");
  EXPECT_EQ(machines[2]["change"], nullptr);  // failed at the ping
  EXPECT_EQ(created["summary"]["changed"], 2);
  EXPECT_EQ(created["summary"]["failed"], 1);
  EXPECT_FALSE(fs::exists(Xp01Link()));
  EXPECT_FALSE(fs::exists(Xp01Link().parent_path()));
  // No shortcut row claims a success that did not happen.
  for (const auto& row : machines[0]["statusRows"])
    EXPECT_NE(row["status"], "Creating Shortcut");

  ASSERT_EQ(Run({"create", R"(CORP\XP01)"}, 0)["machines"][0]["change"], "changed");
  const auto written = lw::test::ReadBytes(Xp01Link());
  const nlohmann::json removed = Run({"remove", "--dry-run", R"(CORP\XP01)"}, 0);
  EXPECT_EQ(removed["machines"][0]["text"], std::string("would delete ") + kXp01Link);
  EXPECT_EQ(lw::test::ReadBytes(Xp01Link()), written);
}

// Each machine says whether the run changed it, counted as automation tools count.
TEST_F(ChangeReportTest, EachMachineSaysWhetherTheRunChangedIt) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string change;
    std::string line;  // shown for the machine
    bool linkAfter;
  } cases[] = {
      {{"create"}, 0, "changed", std::string("changed: wrote ") + kXp01Link, true},
      {{"create"},
       0,
       "unchanged",
       std::string("unchanged: ") + kXp01Link + " is already identical",
       true},
      {{"create", "--dry-run"}, 0, "unchanged", "unchanged: ", true},
      {{"remove"}, 0, "changed", std::string("changed: deleted ") + kXp01Link, false},
      {{"remove"}, 0, "absent", std::string("absent: ") + kXp01Link + " does not exist", false},
      {{"remove", "--dry-run"}, 0, "absent", "absent: ", false},
  };
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const auto& c : cases) {
    // What the file system kept: some hosts store the time to the second only.
    fs::file_time_type set;
    if (fs::exists(Xp01Link())) {
      fs::last_write_time(Xp01Link(), longAgo);
      set = fs::last_write_time(Xp01Link());
    }
    std::vector<std::string> args = c.args;
    args.push_back(R"(CORP\XP01)");
    const nlohmann::json document = Run(args, c.code);
    const nlohmann::json& machine = document["machines"][0];
    EXPECT_EQ(machine["state"], "succeeded") << c.line;
    EXPECT_EQ(machine["change"], c.change) << c.line;
    EXPECT_EQ(machine["path"], kXp01Link);
    EXPECT_EQ(document["summary"]["changed"], c.change == "changed" ? 1 : 0);
    EXPECT_EQ(document["summary"]["unchanged"], c.change == "changed" ? 0 : 1);
    EXPECT_EQ(fs::exists(Xp01Link()), c.linkAfter) << c.line;
    if (c.change == "unchanged") {
      EXPECT_EQ(fs::last_write_time(Xp01Link()), set) << "the same link was rewritten";
    }
    // A missing link is nothing to re-apply; the detailed results keep the window's rows.
    EXPECT_TRUE(FailedRows(Path("failed.fcl")).empty()) << c.line;
    if (c.change == "absent" && c.args.size() == 1) {
      EXPECT_EQ(machine["statusRows"].back()["status"], "Failed to Remove Shortcut");
    }
    const std::string shown = machine["text"];
    EXPECT_EQ(shown.rfind(c.line, 0), 0u) << shown;
  }

  const CliResult text = Cli({"remove", "--definition", "Notepad Link", R"(CORP\XP01)"});
  EXPECT_EQ(text.code, 0) << text.err;
  EXPECT_NE(text.out.find(R"([ok]     CORP\XP01  absent: )"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Succeeded: 1  Failed: 0  Changed: 0  Unchanged: 1"), std::string::npos)
      << text.out;
}

// The detailed results file carries the change and the path on the action's row, as the window's
// grid and exports do; a remove finding no link keeps its row there, and no failed computer.
TEST_F(ChangeReportTest, TheResultsFileCarriesTheChangeOnTheActionsRow) {
  for (const char* action : {"create", "remove", "remove"}) {
    const nlohmann::json document =
        Run({action, R"(CORP\XP01)", "--results", Path("results.json").string()}, 0);
    const nlohmann::json rows = nlohmann::json::parse(lw::test::ReadText(Path("results.json")));
    const std::string change = document["machines"][0]["change"];
    int carrying = 0;
    for (const auto& row : rows) {
      if (row["Change"].is_null()) continue;
      ++carrying;
      EXPECT_EQ(row["Change"], change);
      EXPECT_EQ(row["Path"], kXp01Link);
      EXPECT_EQ(row["Status"], change == "absent"                ? "Failed to Remove Shortcut"
                               : std::string(action) == "create" ? "Creating Shortcut"
                                                                 : "Removing Shortcut");
    }
    EXPECT_EQ(carrying, 1) << action;
    EXPECT_TRUE(FailedRows(Path("failed.fcl")).empty()) << action;
  }
}

}  // namespace
}  // namespace lw::app::cli::test
