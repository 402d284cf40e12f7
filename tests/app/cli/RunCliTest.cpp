/*
 * End-to-end tests of the command-line runner, each driving RunCli in-process through the
 * fixture's Cli helper against the copied lab. They check exit codes: 0 on full success, 1 when a
 * machine fails or is not processed, 2 for bad usage or unreadable input, and 3 when an output
 * file cannot be written after the run. They also check the text and JSON reports and the failed
 * computers lists a run leaves behind. Several tests chain calls, feeding one run's failed list
 * into a reapply, so the order of calls within a test matters.
 */
#include "app/cli/RunCli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/cli/InterruptWatcher.h"
#include "tests/app/cli/RunCliFixture.h"

namespace lw::app::cli::test {
namespace {

// One sequence of create, reapply of its failed list, and remove; each later step depends on the
// link and on first.fcl from the earlier steps.
TEST_F(RunCliTest, CreateReapplyAndRemoveOnTheLab) {
  AddDemoDefinition();
  const fs::path link =
      lab_ / "XP01" / "C" / "Documents and Settings" / "jsmith.CORP" / "Desktop" / "Notepad.lnk";

  const CliResult created =
      Cli({"create", "--definition", "Notepad Link", R"(CORP\XP01)", R"(CORP\VISTA01)",
           R"(CORP\OFFLINE01)", "--failed", Path("first.fcl").string()});
  // Exit 1 because OFFLINE01 fails, even though the other two machines succeed.
  EXPECT_EQ(created.code, 1) << created.out << created.err;
  EXPECT_TRUE(fs::exists(link));
  EXPECT_NE(created.out.find(R"([failed] CORP\OFFLINE01  Cannot Ping Machine)"), std::string::npos)
      << created.out;
  EXPECT_NE(created.out.find(R"([ok]     CORP\XP01)"), std::string::npos) << created.out;
  EXPECT_NE(created.out.find("Succeeded: 2  Failed: 1"), std::string::npos) << created.out;
  // List rows name the machine without its domain, together with the action of the run that
  // failed.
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

  // The link created above is removed here, and third.fcl is expected to hold no rows.
  const CliResult removed = Cli({"remove", "--definition", "Notepad Link", R"(CORP\XP01)",
                                 "--threads", "2", "--failed", Path("third.fcl").string()});
  EXPECT_EQ(removed.code, 0) << removed.out << removed.err;
  EXPECT_FALSE(fs::exists(link));
  EXPECT_NE(removed.out.find(R"([ok]     CORP\XP01  changed: deleted \\XP01\C$\Documents and )"
                             R"(Settings\jsmith.CORP\Desktop\Notepad.lnk)"),
            std::string::npos)
      << removed.out;
  EXPECT_TRUE(FailedRows(Path("third.fcl")).empty());
}

TEST_F(RunCliTest, FetchPrintsTheVariablesOfEachMachine) {
  const CliResult text = Cli({"fetch", R"(CORP\XP01)", R"(CORP\VISTA01)", "--threads", "2"});
  EXPECT_EQ(text.code, 0) << text.out << text.err;
  // The text output has one tab-separated line per variable, starting with domain, machine and a
  // %-prefixed name; 44 is the count the lab gives each of these machines.
  for (const std::string machine : {"XP01", "VISTA01"}) {
    std::istringstream lines(text.out);
    int rows = 0;
    for (std::string line; std::getline(lines, line);)
      rows += line.rfind("CORP\t" + machine + "\t%", 0) == 0;
    EXPECT_EQ(rows, 44) << machine << "\n" << text.out;
  }
}

// With --json, stdout must be a single JSON document, so any stray text makes parse throw and the
// test fail.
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
  // The unreachable machine's failure shows up in its status rows as Operation Aborted.
  EXPECT_EQ(machines[1]["statusRows"][0]["description"], "Operation Aborted");
  EXPECT_EQ(document["failedComputersFile"], Path("failed.fcl").string());
  const std::string csv = lw::test::ReadText(Path("results.csv"));
  // The CSV results file must begin with this semicolon-separated header, ended by CRLF.
  EXPECT_EQ(csv.rfind("ID;MachineName;Status;Descriptions;Change;Path;WholeStatus\r\n", 0), 0u)
      << csv;
  EXPECT_NE(csv.find("OFFLINE01"), std::string::npos);
}

// Adding the demo definition a second time updates the stored record instead of adding a new one.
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
  // Compares the end of the file: header plus record must be its last bytes, so one changed
  // Notepad Link record follows the final header.
  ASSERT_GE(file.size(), header.size() + record.size());
  EXPECT_EQ(file.substr(file.size() - header.size() - record.size()), header + record);

  const CliResult listed = Cli({"definitions", "list"});
  EXPECT_EQ(listed.out, "Notepad Link\tnormal\trsfDeskTop\n");
  EXPECT_EQ(Cli({"definitions", "remove", "--kind", "normal", "Notepad Link"}).code, 0);
  EXPECT_EQ(Cli({"definitions", "list"}).out, "");
  // Removing a definition that is no longer there is a usage error, exit 2.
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
  // A range entry carries DOMAIN as its domain and its address as its machine name.
  EXPECT_EQ(document["machines"][1]["domain"], "DOMAIN");
  EXPECT_EQ(document["machines"][1]["machine"], "10.20.0.14");  // OFFLINE01's address
  EXPECT_EQ(document["machines"][1]["state"], "failed");
}

// The list of an interrupted run holds every machine it did not finish, so one re-apply of it
// completes the run.
TEST_F(RunCliTest, CtrlCStopsTheRunOnceNormallyTwiceHardAndOneReapplyFinishesIt) {
  // Slow enough that the second machine is still running when the interrupt is noticed: the
  // watcher looks every 50 ms, and a fetch of XP02 takes about 90 round trips of 2 ms.
  std::string json = lw::test::ReadText(lab_ / "lab.json");
  // Sets timeScale from 0 to 1 by replacing the exact text "timeScale": 0, which is 15 characters
  // long; find returns npos if the fixture spells it any other way.
  json.replace(json.find("\"timeScale\": 0,"), 15, "\"timeScale\": 1,");
  lw::test::WriteText(lab_ / "lab.json", json);
  using Row = std::tuple<std::string, std::string, std::string>;
  const Row w2k{"W2K01", "Not processed", "FETCHVARIABLES"};
  const Row nt4{"NT4SRV", "Not processed", "FETCHVARIABLES"};
  struct Case {
    int presses;
    std::string summary;
    std::vector<Row> rows;
  };
  // One press lets the running XP02 finish and leaves the two unstarted machines as Not processed.
  // Two presses also abandon XP02, so it joins the list with the reason Abandoned.
  const Case cases[] = {
      // The running machine finishes.
      {1, "Succeeded: 2  Failed: 0  Not processed: 2", {w2k, nt4}},
      // The running machine is abandoned.
      {2,
       "Succeeded: 1  Failed: 0  Not processed: 3",
       {{"XP02", "Abandoned", "FETCHVARIABLES"}, w2k, nt4}},
  };
  for (const Case& c : cases) {
    // The hook fires inside the output write for the first finished machine, so the presses land
    // while the next machine is running.
    OnFirstMachineLine buffer([&c] {
      for (int i = 0; i < c.presses; ++i)
        InterruptWatcher::Interrupt();
    });
    // Output goes to the custom buffer, so result.out stays empty and the report is read from
    // buffer.str().
    std::ostream out(&buffer);
    const CliResult result = Cli({"fetch", R"(CORP\XP01)", R"(CORP\XP02)", R"(CORP\W2K01)",
                                  R"(CORP\NT4SRV)", "--failed", Path("failed.fcl").string()},
                                 out);
    EXPECT_EQ(result.code, 1) << buffer.str();
    EXPECT_NE(buffer.str().find(c.summary), std::string::npos) << buffer.str();
    EXPECT_NE(result.err.find(c.presses == 1 ? "Cancelling:" : "Cancelling hard:"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(FailedRowsWithReasons(Path("failed.fcl")), c.rows);

    // No --definition is given, since fetch needs none; success for every listed machine shows
    // that the list alone completes the interrupted run.
    const CliResult reapplied =
        Cli({"reapply", Path("failed.fcl").string(), "--failed", Path("again.fcl").string()});
    EXPECT_EQ(reapplied.code, 0) << reapplied.out << reapplied.err;
    // The succeeded count must equal the number of list rows: 2 after one press, 3 after two.
    EXPECT_NE(reapplied.out.find("Succeeded: " + std::to_string(c.rows.size()) + "  Failed: 0"),
              std::string::npos)
        << reapplied.out;
  }
}

// Each case must exit with 2, print its message to stderr and nothing to stdout; under --json, the
// same arguments must give a JSON object that holds the message and exitCode 2.
TEST_F(RunCliTest, BadUsageAndUnreadableInputEndWithTwo) {
  AddDemoDefinition();
  lw::test::WriteText(Path("garbage.mdf"), "not a table");
  // q.mdf is a real input that the same-file case must not overwrite; its content is compared
  // after all cases.
  ASSERT_EQ(Cli({"queue", "add", "--out", Path("q.mdf").string(), R"(CORP\XP01)"}).code, 0);
  const std::string queue = lw::test::ReadText(Path("q.mdf"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each message is a substring searched for in stderr, so it holds only the distinctive part of
  // the error.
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
      // Output files are checked before the first machine starts.
      {{"fetch", "--results", Path("missing/r.csv").string(), "XP01"},
       "--results " + Path("missing/r.csv").string() + ": the folder"},
      {{"fetch", "--failed", temp_.path().string(), "XP01"}, "is a folder"},
      // No output may replace another output or an input, however it is spelt; an empty name
      // is no file.
      {{"fetch", "--results", Path("x.csv").string(), "--failed", Path("x.csv").string(), "XP01"},
       "--results " + Path("x.csv").string() + " is the same file as --failed"},
      {{"fetch", "--queue", Path("q.mdf").string(), "--failed",
        (temp_.path() / "." / "q.mdf").string()},
       "is the same file as --queue"},
      {{"fetch", "--failed", "", "XP01"}, "the file name is empty"},
      {{"fetch", "--results", "", "XP01"}, "the file name is empty"},
      // Commands that would do nothing and still succeed.
      {{"scan", "network", "--provider", "Nope"}, "--provider Nope: a network scan walks"},
      {{"queue", "add", "--out", Path("r.mdf").string(), "--range", "10.0.0.9", "10.0.0.1"},
       "the first address comes after the last"},
      // Options of another kind, and values the field cannot take.
      {{"definitions", "add", "--kind", "filecopy", "--name", "F", "--target", "x.exe"},
       "--target is for normal definitions, not filecopy ones"},
      {{"definitions", "add", "--kind", "dircopy", "--name", "D", "--source-file", "a.lnk"},
       "--source-file is for filecopy definitions"},
      {{"definitions", "add", "--name", "N", "--icon-index", "abc"}, "--icon-index abc"},
      {{"definitions", "add", "--name", "N", "--icon-index", "1x"}, "--icon-index 1x"},
  };
  for (const Case& c : cases) {
    const CliResult result = Cli(c.args);
    EXPECT_EQ(result.code, 2) << c.args.front() << " " << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "") << c.message;

    // A script asking for JSON reads the error as JSON.
    std::vector<std::string> json = {"--json"};
    json.insert(json.end(), c.args.begin(), c.args.end());
    const CliResult asJson = Cli(json);
    EXPECT_EQ(asJson.code, 2) << c.message;
    // value() gives an empty string when the error key is absent, so find fails the check instead
    // of throwing.
    const nlohmann::json error = nlohmann::json::parse(asJson.out);  // throws on anything else
    EXPECT_NE(error.value("error", "").find(c.message), std::string::npos) << asJson.out;
    EXPECT_EQ(error["exitCode"], 2);
  }
  // No rejected command may touch the queue input, or create the r.mdf output of the
  // reversed-range case.
  EXPECT_EQ(lw::test::ReadText(Path("q.mdf")), queue);
  EXPECT_FALSE(fs::exists(Path("r.mdf")));
}

// Both output paths pass the check before the run, then the hook removes their folder once XP01 is
// reported. Writing both files afterwards fails, so the run ends with 3 although every machine
// succeeded.
TEST_F(RunCliTest, AFileThatCannotBeWrittenAfterTheRunEndsWithThree) {
  fs::create_directories(Path("out"));
  // The folder goes while the machine is processed, after the check before the run.
  OnFirstMachineLine buffer([this] { fs::remove_all(Path("out")); });
  std::ostream out(&buffer);
  const CliResult result = Cli({"fetch", R"(CORP\XP01)", "--results", Path("out/r.csv").string(),
                                "--failed", Path("out/f.fcl").string()},
                               out);
  EXPECT_EQ(result.code, 3) << buffer.str() << result.err;
  EXPECT_NE(buffer.str().find("Succeeded: 1  Failed: 0"), std::string::npos) << buffer.str();
  for (const char* file : {"f.fcl", "r.csv"}) {
    const std::size_t at = result.err.find(file);
    ASSERT_NE(at, std::string::npos) << result.err;
    // Each file must be named on a line that begins with the program prefix. The last prefix
    // before the name must start just after the last newline before it; on the first line rfind
    // gives npos, and npos + 1 wraps to 0.
    EXPECT_EQ(result.err.rfind("linkwright-cli: ", at), result.err.rfind('\n', at) + 1)
        << result.err;
  }
}

/// Runs the test in `folder`, where the runner writes its default lists.
class InFolder {
 public:
  // Changes the process-wide working directory for the object's lifetime, and the destructor
  // restores it; copying is deleted so the restore happens only once.
  explicit InFolder(const fs::path& folder) : before_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() { fs::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path before_;
};

TEST_F(RunCliTest, TheDefaultFailedListNeverReplacesAnother) {
  fs::create_directories(Path("here"));
  const InFolder here(Path("here"));
  // Lists of other runs under every name the next seconds give.
  std::vector<fs::path> others;
  // Creates lists named after each of the next four seconds in the default list's local time stamp
  // format, so a name taken from the clock alone would hit one of them.
  const std::time_t now = std::time(nullptr);
  for (std::time_t second = now; second < now + 4; ++second) {
    char stamp[32] = "";
    // The format gives 15 characters, well within the 32-byte buffer.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&second));
    others.push_back(Path("here") / (std::string("failed-fetch-") + stamp + ".fcl"));
    lw::test::WriteText(others.back(), "an earlier list");
  }
  std::vector<std::string> written;
  for (int run = 0; run < 2; ++run) {
    const CliResult result = Cli({"fetch", R"(CORP\OFFLINE01)"});
    EXPECT_EQ(result.code, 1) << result.err;
    const std::size_t at = result.out.find("Failed computers: ");
    ASSERT_NE(at, std::string::npos) << result.out;
    // 18 is the length of "Failed computers: "; the name runs from there to the end of that line.
    written.push_back(result.out.substr(at + 18, result.out.find('\n', at) - at - 18));
    EXPECT_EQ(FailedRows(written.back()),
              (std::vector<std::pair<std::string, std::string>>{{"OFFLINE01", "FETCHVARIABLES"}}));
  }
  // Two runs within the same seconds must still pick different names, and neither may overwrite an
  // earlier list.
  EXPECT_NE(written[0], written[1]);
  for (const fs::path& other : others)
    EXPECT_EQ(lw::test::ReadText(other), "an earlier list") << other;
}

TEST_F(RunCliTest, HelpShowsTheStoredSettingAsDefaultAndHowToFinishAnInterruptedRun) {
  const CliResult help = Cli({"create", "--help"});
  EXPECT_EQ(help.code, 0);
  const std::size_t alt = help.out.find("--alt-credentials");
  ASSERT_NE(alt, std::string::npos) << help.out;
  // The option's help runs until the next line that starts with two spaces and a dash, which
  // begins the next option.
  const std::string altLine = help.out.substr(alt, help.out.find("\n  -", alt) - alt);
  EXPECT_NE(altLine.find("default: the stored setting, on at first"), std::string::npos) << altLine;
  // The default is described in words, not printed as a literal false.
  EXPECT_EQ(altLine.find("false"), std::string::npos) << altLine;
  for (const char* text : {"\"Not processed\"", "\"Abandoned\"", "reapply FILE"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

// A later --program-dir points into a folder that does not exist. Reading, failing on a missing
// definition and fetching must leave it uncreated; only adding a definition creates it.
TEST_F(RunCliTest, OnlyCommandsThatWriteCreateTheProgramFolder) {
  const fs::path program = Path("new/program");
  const auto cli = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--program-dir", program.string()});
    return Cli(args);
  };
  EXPECT_EQ(cli({"definitions", "list"}).code, 0);
  EXPECT_EQ(cli({"definitions", "remove", "Notepad Link"}).code, 2);
  EXPECT_EQ(cli({"create", "--definition", "Notepad Link", R"(CORP\XP01)"}).code, 2);
  EXPECT_EQ(cli({"fetch", R"(CORP\XP01)"}).code, 0);
  EXPECT_FALSE(fs::exists(Path("new")));
  EXPECT_EQ(cli({"definitions", "add", "--demo"}).code, 0);
  EXPECT_TRUE(fs::is_regular_file(program / "Database" / "ShortCut_Normal.dat"));
}

}  // namespace
}  // namespace lw::app::cli::test
