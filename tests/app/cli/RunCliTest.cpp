#include "app/cli/RunCli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/InterruptWatcher.h"
#include "app/results/RunTables.h"
#include "tables/Table.h"
#include "tests/support/TestSupport.h"

namespace lw::app::cli {
namespace {

namespace fs = std::filesystem;

struct CliResult {
  int code = -1;
  std::string out;
  std::string err;
};

/// The runner in-process on a private copy of the fixture lab, with its own program and
/// configuration folders.
class RunCliTest : public ::testing::Test {
 protected:
  void SetUp() override { lab_ = lw::test::CopyFixture("lab-basic", temp_.path()); }

  CliResult Cli(const std::vector<std::string>& args) {
    std::ostringstream out;
    return Cli(args, out);
  }

  CliResult Cli(const std::vector<std::string>& args, std::ostream& out) {
    std::vector<std::string> all = {"linkwright-cli",
                                    "--lab",
                                    lab_.string(),
                                    "--program-dir",
                                    (temp_.path() / "program").string(),
                                    "--config-dir",
                                    (temp_.path() / "config").string()};
    all.insert(all.end(), args.begin(), args.end());
    std::ostringstream err;
    CliResult result;
    result.code = RunCli(all, out, err);
    if (auto* text = dynamic_cast<std::ostringstream*>(&out)) result.out = text->str();
    result.err = err.str();
    return result;
  }

  void AddDemoDefinition() { ASSERT_EQ(Cli({"definitions", "add", "--demo"}).code, 0); }

  /// (machine, action) of every row of a failed computers list.
  static std::vector<std::pair<std::string, std::string>> FailedRows(const fs::path& file) {
    tables::Table failed(FailedComputersFields());
    failed.LoadFromFile(file, tables::LoadMode::Replace);
    std::vector<std::pair<std::string, std::string>> rows;
    const std::size_t machine = failed.FieldIndex(kMachineNameField);
    const std::size_t action = failed.FieldIndex(kActionField);
    for (std::size_t row = 0; row < failed.RecordCount(); ++row)
      rows.emplace_back(std::get<std::string>(failed.ValueAt(row, machine)),
                        std::get<std::string>(failed.ValueAt(row, action)));
    return rows;
  }

  fs::path Path(const std::string& name) const { return temp_.path() / name; }

  lw::test::TempDir temp_;
  fs::path lab_;
};

TEST_F(RunCliTest, CreateReapplyAndRemoveOnTheLab) {
  AddDemoDefinition();
  const fs::path link =
      lab_ / "XP01" / "C" / "Documents and Settings" / "jsmith.CORP" / "Desktop" / "Notepad.lnk";

  const CliResult created =
      Cli({"create", "--definition", "Notepad Link", R"(CORP\XP01)", R"(CORP\VISTA01)",
           R"(CORP\OFFLINE01)", "--failed", Path("first.fcl").string()});
  EXPECT_EQ(created.code, 1) << created.out << created.err;
  EXPECT_TRUE(fs::exists(link));
  EXPECT_NE(created.out.find(R"([failed] CORP\OFFLINE01  Cannot Ping Machine)"), std::string::npos)
      << created.out;
  EXPECT_NE(created.out.find(R"([ok]     CORP\XP01)"), std::string::npos) << created.out;
  EXPECT_NE(created.out.find("Succeeded: 2  Failed: 1"), std::string::npos) << created.out;
  const std::vector<std::pair<std::string, std::string>> onlyOffline = {
      {"OFFLINE01", "CREATESHORTCUT"}};
  EXPECT_EQ(FailedRows(Path("first.fcl")), onlyOffline);

  // Re-apply runs the list's action on its machines only; the machine is still off.
  const CliResult reapplied = Cli({"reapply", Path("first.fcl").string(), "--definition",
                                   "Notepad Link", "--failed", Path("second.fcl").string()});
  EXPECT_EQ(reapplied.code, 1) << reapplied.out << reapplied.err;
  EXPECT_NE(reapplied.out.find("CREATESHORTCUT \"Notepad Link\" on 1 machine(s)"),
            std::string::npos)
      << reapplied.out;
  EXPECT_EQ(FailedRows(Path("second.fcl")), onlyOffline);

  const CliResult removed = Cli({"remove", "--definition", "Notepad Link", R"(CORP\XP01)",
                                 "--threads", "2", "--failed", Path("third.fcl").string()});
  EXPECT_EQ(removed.code, 0) << removed.out << removed.err;
  EXPECT_FALSE(fs::exists(link));
  EXPECT_NE(removed.out.find(R"([ok]     CORP\XP01  Removing ShortCut - Finished)"),
            std::string::npos)
      << removed.out;
  EXPECT_TRUE(FailedRows(Path("third.fcl")).empty());
}

TEST_F(RunCliTest, FetchPrintsTheVariablesOfEachMachine) {
  const CliResult text = Cli({"fetch", R"(CORP\XP01)", R"(CORP\VISTA01)", "--threads", "2"});
  EXPECT_EQ(text.code, 0) << text.out << text.err;
  for (const std::string machine : {"XP01", "VISTA01"}) {
    std::istringstream lines(text.out);
    int rows = 0;
    for (std::string line; std::getline(lines, line);)
      rows += line.rfind("CORP\t" + machine + "\t%", 0) == 0;
    EXPECT_EQ(rows, 44) << machine << "\n" << text.out;
  }
}

TEST_F(RunCliTest, JsonIsTheOnlyOutputAndHoldsEveryMachine) {
  const CliResult result =
      Cli({"--json", "fetch", R"(CORP\XP01)", R"(CORP\OFFLINE01)", "--failed",
           Path("failed.fcl").string(), "--results", Path("results.csv").string()});
  EXPECT_EQ(result.code, 1) << result.err;
  const nlohmann::json document = nlohmann::json::parse(result.out);  // throws on anything else
  EXPECT_EQ(document["action"], "FETCHVARIABLES");
  EXPECT_EQ(document["summary"]["machines"], 2);
  EXPECT_EQ(document["summary"]["succeeded"], 1);
  EXPECT_EQ(document["summary"]["failed"], 1);
  const nlohmann::json& machines = document["machines"];
  ASSERT_EQ(machines.size(), 2u);
  EXPECT_EQ(machines[0]["machine"], "XP01");
  EXPECT_EQ(machines[0]["state"], "succeeded");
  EXPECT_EQ(machines[0]["variables"].size(), 44u);
  EXPECT_EQ(machines[1]["state"], "failed");
  EXPECT_EQ(machines[1]["failReasons"].size(), 1u);
  ASSERT_FALSE(machines[1]["statusRows"].empty());
  EXPECT_EQ(machines[1]["statusRows"][0]["description"], "Operation Aborted");
  EXPECT_EQ(document["failedComputersFile"], Path("failed.fcl").string());
  const std::string csv = lw::test::ReadText(Path("results.csv"));
  EXPECT_EQ(csv.rfind("ID;MachineName;Status;Descriptions\r\n", 0), 0u) << csv;
  EXPECT_NE(csv.find("OFFLINE01"), std::string::npos);
}

TEST_F(RunCliTest, DemoDefinitionIsStoredOnceAndUpdatedInPlace) {
  AddDemoDefinition();
  const CliResult again = Cli({"definitions", "add", "--demo", "--description", "Changed"});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_NE(again.out.find("Updated normal definition \"Notepad Link\""), std::string::npos);

  const std::string file =
      lw::test::ReadText(temp_.path() / "program" / "Database" / "ShortCut_Normal.dat");
  const std::string header =
      "\"ShortCutName\",\"TargetFileName\",\"LinkName\",\"ShellSpecialFolder\",\"WorkingDir\","
      "\"Description\",\"ShowCmd\",\"IconFileName\",\"IconIndex\",\"Arguments\",\r\n";
  const std::string record =
      "\"Notepad Link\",\"%%windir%%\\notepad.exe\",\"Notepad\",\"rsfDeskTop\",\"%%windir%%\","
      "\"Changed\",\"Normal\",\"\",\"0\",\"\",\r\n";
  ASSERT_GE(file.size(), header.size() + record.size());
  EXPECT_EQ(file.substr(file.size() - header.size() - record.size()), header + record);

  const CliResult listed = Cli({"definitions", "list"});
  EXPECT_EQ(listed.out, "Notepad Link\tnormal\trsfDeskTop\n");
  EXPECT_EQ(Cli({"definitions", "remove", "--kind", "normal", "Notepad Link"}).code, 0);
  EXPECT_EQ(Cli({"definitions", "list"}).out, "");
  EXPECT_EQ(Cli({"definitions", "remove", "Notepad Link"}).code, 2);
}

TEST_F(RunCliTest, QueueFileFeedsARun) {
  const CliResult written = Cli({"queue", "add", "--out", Path("queue.mdf").string(),
                                 R"(CORP\XP01)", "--range", "10.20.0.14", "10.20.0.14"});
  ASSERT_EQ(written.code, 0) << written.err;
  const CliResult result = Cli({"--json", "fetch", "--queue", Path("queue.mdf").string(),
                                "--failed", Path("failed.fcl").string()});
  const nlohmann::json document = nlohmann::json::parse(result.out);
  ASSERT_EQ(document["machines"].size(), 2u);
  EXPECT_EQ(document["machines"][0]["machine"], "XP01");
  EXPECT_EQ(document["machines"][1]["domain"], "DOMAIN");
  EXPECT_EQ(document["machines"][1]["machine"], "10.20.0.14");  // OFFLINE01's address
  EXPECT_EQ(document["machines"][1]["state"], "failed");
}

/// Output that presses Ctrl-C `times` when the first machine is reported done.
class InterruptingBuffer : public std::stringbuf {
 public:
  explicit InterruptingBuffer(int times) : times_(times) {}

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const std::streamsize written = std::stringbuf::xsputn(text, count);
    if (!pressed_ && str().find("[ok]") != std::string::npos) {
      pressed_ = true;
      for (int i = 0; i < times_; ++i)
        InterruptWatcher::Interrupt();
    }
    return written;
  }

 private:
  const int times_;
  bool pressed_ = false;
};

TEST_F(RunCliTest, CtrlCStopsTheRunOnceNormallyTwiceHard) {
  // Slow enough that the second machine is still running when the interrupt is noticed.
  std::string json = lw::test::ReadText(lab_ / "lab.json");
  json.replace(json.find("\"timeScale\": 0,"), 15, "\"timeScale\": 0.2,");
  lw::test::WriteText(lab_ / "lab.json", json);
  struct Case {
    int presses;
    std::string summary;
  };
  const Case cases[] = {
      {1, "Succeeded: 2  Failed: 0  Not processed: 2"},  // the running machine finishes
      {2, "Succeeded: 1  Failed: 0  Not processed: 3"},  // the running machine is abandoned
  };
  for (const Case& c : cases) {
    InterruptingBuffer buffer(c.presses);
    std::ostream out(&buffer);
    const CliResult result = Cli({"fetch", R"(CORP\XP01)", R"(CORP\XP02)", R"(CORP\W2K01)",
                                  R"(CORP\NT4SRV)", "--failed", Path("failed.fcl").string()},
                                 out);
    EXPECT_EQ(result.code, 1) << buffer.str();
    EXPECT_NE(buffer.str().find(c.summary), std::string::npos) << buffer.str();
    EXPECT_NE(result.err.find(c.presses == 1 ? "Cancelling:" : "Cancelling hard:"),
              std::string::npos)
        << result.err;
  }
}

TEST_F(RunCliTest, BadUsageAndUnreadableInputEndWithTwo) {
  AddDemoDefinition();
  lw::test::WriteText(Path("garbage.mdf"), "not a table");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"create", "--definition", "Nope", "XP01"}, "unknown normal definition \"Nope\""},
      {{"create", "--definition", "Notepad Link", "--queue", Path("missing.mdf").string()},
       "missing.mdf: the file does not exist"},
      {{"fetch", "--queue", Path("garbage.mdf").string()}, "garbage.mdf: cannot be read"},
      {{"fetch", "--threads", "0", "XP01"}, "--threads 0"},
      {{"fetch", "--threads", "31", "XP01"}, "--threads 31"},
      {{"fetch"}, "Machine queue is empty!\n\nBefore you can execute registry merging\n"},
      {{"create", "XP01"}, "--definition NAME"},
      {{"fetch", "--results", Path("r.txt").string(), "XP01"}, "unknown results format"},
      {{"--lab", Path("no-lab").string(), "fetch", "XP01"}, "the lab does not load"},
      {{"fetch", "--no-such-option"}, "--no-such-option"},
  };
  for (const Case& c : cases) {
    const CliResult result = Cli(c.args);
    EXPECT_EQ(result.code, 2) << c.args.front() << " " << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "") << c.message;
  }
}

}  // namespace
}  // namespace lw::app::cli
