/*
 * Tests the runner's tree and queue commands against one hand-made machine file. Cli puts the
 * program name in front of the arguments and returns RunCli's exit code with everything written to
 * standard output and standard error. The tree tests compare the text output with a saved copy and
 * check the shape of the JSON output. A file that is bad or missing ends with code 2 and names the
 * file. QueueRows reads a written queue file back through the queue's own loader, so the queue
 * test checks what was stored, in stored order.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "app/cli/MachineQueue.h"
#include "app/cli/RunCli.h"
#include "app/results/RunTables.h"
#include "tests/support/TestSupport.h"

namespace lw::app::cli {
namespace {

namespace fs = std::filesystem;

struct CliResult {
  int code = -1;
  std::string out;
  std::string err;
};

// RunCli reads its arguments as argv, so the program name has to come first. Without it, the
// command word would be taken as the program name.
CliResult Cli(std::vector<std::string> args) {
  args.insert(args.begin(), "linkwright-cli");
  std::ostringstream out;
  std::ostringstream err;
  CliResult result;
  result.code = RunCli(args, out, err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

/// The hand-made machine file: two providers, a domain in two letter cases, red and manually
/// entered machines, detail rows and installed applications.
const fs::path kMachines = lw::test::FixturePath("machines/Machines.nml");

TEST(MachineFileCommandsTest, TreePrintsWhatTheWindowShows) {
  const CliResult result = Cli({"tree", kMachines.string()});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.out, lw::test::ReadText(lw::test::FixturePath("machines/Machines.tree.txt")));
}

TEST(MachineFileCommandsTest, TreeAsJson) {
  const CliResult result = Cli({"--json", "tree", kMachines.string()});
  ASSERT_EQ(result.code, 0) << result.err;
  const nlohmann::json document = nlohmann::json::parse(result.out);
  // The count of machines the JSON reports for the whole fixture file.
  EXPECT_EQ(document["machines"], 7);
  // tree[0] is the first provider, and its first child is the CORP domain. That domain holds the
  // red OLD01 first and, under its second machine, an installed-applications node.
  const nlohmann::json& corp = document["tree"][0]["children"][0];
  EXPECT_EQ(corp["kind"], "domain");
  EXPECT_EQ(corp["children"][0]["caption"], "OLD01");
  EXPECT_EQ(corp["children"][0]["red"], true);
  EXPECT_EQ(corp["children"][0]["value"], "Stores");
  EXPECT_EQ(corp["children"][1]["children"][0]["kind"], "installed-apps");
}

TEST(MachineFileCommandsTest, ABadMachineFileEndsWithTwo) {
  lw::test::TempDir temp;
  lw::test::WriteText(temp.path() / "bad.nml", "not a table");
  for (const std::string& file :
       {(temp.path() / "bad.nml").string(), (temp.path() / "missing.nml").string()}) {
    const CliResult result = Cli({"tree", file});
    EXPECT_EQ(result.code, 2);
    EXPECT_NE(result.err.find(file), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty());
  }
}

// The rows come back as DOMAIN\machine strings in the order QueueMachines gives them from the
// loaded table, with each letter case kept as stored.
std::vector<std::string> QueueRows(const fs::path& file) {
  tables::Table queue(MachineQueueFields());
  LoadMachineQueueFile(queue, file);
  std::vector<std::string> rows;
  for (const QueuedMachine& machine : QueueMachines(queue))
    rows.push_back(machine.domain + "\\" + machine.machine);
  return rows;
}

TEST(MachineFileCommandsTest, QueueFromAMachineFileLeavesRedMachinesOut) {
  lw::test::TempDir temp;
  const std::string queue = (temp.path() / "queue.mdf").string();
  using Rows = std::vector<std::string>;

  // Without --domain, every machine of the file is queued except the red ones. Each keeps the
  // domain spelling the file gives it, so SRV01 stays under lowercase "corp".
  CliResult result = Cli({"queue", "add", "--out", queue, "--from-nml", kMachines.string()});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(QueueRows(queue), (Rows{"corp\\SRV01", "CORP\\VISTA02", "CORP\\XP01",
                                    "WORKGROUP\\KIOSK3", "CORP\\NW01"}));

  // One domain, under every provider and in any letter case; pairs queued already stay single.
  result = Cli({"queue", "add", "--out", queue, "CORP\\XP01", "--from-nml", kMachines.string(),
                "--domain", "Corp"});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(QueueRows(queue), (Rows{"CORP\\XP01", "corp\\SRV01", "CORP\\VISTA02", "CORP\\NW01"}));

  // With --append the earlier rows stay and the new ones follow them. Only KIOSK3 is added,
  // because WORKGROUP's other machine is red.
  result = Cli({"queue", "add", "--out", queue, "--append", "--from-nml", kMachines.string(),
                "--domain", "WORKGROUP"});
  ASSERT_EQ(result.code, 0) << result.err;  // LAPTOP7 is red
  EXPECT_EQ(QueueRows(queue), (Rows{"CORP\\XP01", "corp\\SRV01", "CORP\\VISTA02", "CORP\\NW01",
                                    "WORKGROUP\\KIOSK3"}));

  // A domain the machine file does not hold is refused with code 2, and the error names that
  // domain.
  result = Cli(
      {"queue", "add", "--out", queue, "--from-nml", kMachines.string(), "--domain", "NOWHERE"});
  EXPECT_EQ(result.code, 2);
  EXPECT_NE(result.err.find("NOWHERE"), std::string::npos);
}

}  // namespace
}  // namespace lw::app::cli
