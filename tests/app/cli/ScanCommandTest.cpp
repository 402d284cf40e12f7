/*
 * Tests of the scan and tree commands, which build and update machine list files, plus a direct
 * test of the detail option parser. ScanCommandTest adds a reader that turns each record of a
 * machine file into domain and machine, marked when the record is red, so tests can check what a
 * command wrote. Several tests first write a file with a whole network scan, then scan into it and
 * compare its records or bytes afterwards.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/cli/ScanCommand.h"
#include "discovery/loaders/LocalClock.h"
#include "discovery/machines/MachineTable.h"
#include "tables/DateTime.h"
#include "tests/app/cli/RunCliFixture.h"

namespace lw::app::cli::test {
namespace {

using Names = std::vector<std::string>;

// Every detail option but the time of day, which follows the clock.
constexpr const char* kSteadyDetails =
    "Description,IPAddress,ProductID,OSVersion,ServicePack,InstallDate,BuildNumber,MACAddress,"
    "OSType,BIOSSerialNumber,MonitorType,PhysicalMemory,ComputerSystemProductName,Processor,"
    "CurrentUsers,InstalledApps,UseWMI";

// Adds a machine-file reader to the runner fixture.
class ScanCommandTest : public RunCliTest {
 protected:
  /// "DOMAIN\MACHINE" of every record of a machine file, in table order.
  static Names FileMachines(const fs::path& file) {
    discovery::MachineTable table;
    // The guard is held for the whole load and read.
    const auto guard = table.Guard();
    table.Load(file, false);
    Names names;
    for (std::size_t row = 0; row < table.Count(); ++row) {
      const discovery::MachineRecord r = table.ReadRow(row);
      // Red records get a " [red]" suffix so expected lists can state both the name and the state.
      names.push_back(r.domain + "\\" + r.machine + (r.IsRed() ? " [red]" : ""));
    }
    return names;
  }
};

// kSteadyDetails leaves out the time-of-day option so the tree can match a stored text, once the
// text's <today> markers are replaced with today's date in the table date format.
TEST_F(ScanCommandTest, TheTreeOfAWholeNetworkScanIsWhatTheWindowShows) {
  const std::string file = Path("scan.nml").string();
  const CliResult scan = Cli({"scan", "network", "--options", kSteadyDetails, "--out", file});
  ASSERT_EQ(scan.code, 0) << scan.err;
  EXPECT_NE(scan.out.find("10 machine(s) known, 4 red"), std::string::npos) << scan.out;
  const CliResult tree = Cli({"tree", file});
  std::string expected =
      lw::test::ReadText(lw::test::FixturePath("machines/LabBasicScan.tree.txt"));
  const std::string today = tables::FormatDate(discovery::LocalNow());
  // Searching from the start each time still ends, because the inserted date never holds the
  // marker; 7 is the marker's length.
  for (std::size_t at = expected.find("<today>"); at != std::string::npos;
       at = expected.find("<today>"))
    expected.replace(at, 7, today);
  EXPECT_EQ(tree.out, expected);
}

TEST_F(ScanCommandTest, ADomainScanMergesIntoTheFileWithoutLosingTheOtherDomain) {
  const std::string file = Path("machines.nml").string();
  ASSERT_EQ(Cli({"scan", "network", "--out", file}).code, 0);
  const CliResult domain =
      Cli({"--json", "scan", "domain", "CORP", "--in", file, "--options", "IPAddress"});
  ASSERT_EQ(domain.code, 0) << domain.err;
  const nlohmann::json document = nlohmann::json::parse(domain.out);
  // The 9 CORP machines found, plus WORKGROUP's HOME01 kept from the first scan, make the 10 in
  // the file.
  EXPECT_EQ(document["found"], 9);
  EXPECT_EQ(document["machines"], 10);
  EXPECT_EQ(document["file"], file) << "written back to --in";
  const Names machines = FileMachines(file);
  // Scanned with the first start's options, which check each machine: HOME01 refuses.
  EXPECT_EQ(machines.front(), "WORKGROUP\\HOME01 [red]") << "kept, the scanned machines follow";
  EXPECT_EQ(machines.size(), 10u);
  // OFFLINE01 appears once, so the merge replaces its existing record rather than adding a second
  // one.
  EXPECT_EQ(std::count(machines.begin(), machines.end(), "CORP\\OFFLINE01 [red]"), 1);
}

TEST_F(ScanCommandTest, ARangeScanFindsTheMachinesWithAReverseNameMinusTheIgnored) {
  const CliResult range = Cli({"--json", "scan", "range", "10.20.0.1", "10.20.0.40", "--ignore",
                               "10.20.0.12,10.20.0.13", "--domain", "CORP"});
  ASSERT_EQ(range.code, 0) << range.err;
  const nlohmann::json document = nlohmann::json::parse(range.out);
  Names found;
  // Walks to the children two levels down the first branch of the tree, where the found machines'
  // captions sit.
  for (const auto& machine : document["tree"][0]["children"][0]["children"])
    found.push_back(machine["caption"]);
  EXPECT_EQ(found, (Names{"ADMINPC", "DC01", "XP01"}));
  // With neither --in nor --out nothing is written, so file is null.
  EXPECT_EQ(document["file"], nullptr);
}

TEST_F(ScanCommandTest, FetchReportsWhatTheFileLacks) {
  const std::string file = Path("range.nml").string();
  ASSERT_EQ(
      Cli({"scan", "range", "10.20.0.1", "10.20.0.13", "--domain", "corp", "--out", file}).code, 0);
  const CliResult fetch = Cli({"scan", "fetch", "--in", file});
  ASSERT_EQ(fetch.code, 0) << fetch.err;
  // The first start's options check each machine: those that refuse are red, and say why.
  const std::string off =
      " [red: Remote registry not reached (error 53: The network path was not found.) The "
      "machine is off or out of reach, or its Remote Registry service is stopped.]\n";
  const std::string denied =
      " [red: Remote registry not reached (error 5: Access is denied.) You are not an "
      "administrator there: add alternate credentials for its domain.]\n";
  // Lists the file's machines that lack details; each red one shows its reason on the same line.
  EXPECT_NE(fetch.out.find("Fetched machines: 5\n  CORP\\OFFLINE01" + off + "  CORP\\LOCKED01" +
                           denied + "  CORP\\NT4SRV\n  CORP\\W2K01\n  WORKGROUP\\HOME01" + denied),
            std::string::npos)
      << fetch.out;
  EXPECT_EQ(FileMachines(file).size(), 10u);
  // Nothing is lacking any more.
  EXPECT_NE(Cli({"scan", "fetch", "CORP", "--in", file}).out.find("Fetched machines: 0\n"),
            std::string::npos);
}

// Each case is rejected before anything is written: it must exit with 2 and a message, and
// kept.nml must stay byte for byte as it was, even when it is the --out of a command whose input
// cannot be read.
TEST_F(ScanCommandTest, BadInputEndsWithTwoAndChangesNothing) {
  const fs::path file = Path("kept.nml");
  ASSERT_EQ(Cli({"scan", "network", "--out", file.string()}).code, 0);
  const std::string before = lw::test::ReadText(file);
  lw::test::WriteText(Path("bad.nml"), "not a machine list");
  const std::vector<std::vector<std::string>> cases = {
      {"scan", "range", "10.20.0.1", "10.20.0.300", "--in", file.string()},
      {"scan", "range", "10.20.1.1", "10.20.0.5", "--in", file.string()},
      {"scan", "range", "10.20.0.1", "10.20.0.5", "--ignore", "10.20.0", "--in", file.string()},
      {"scan", "network", "--options", "IPAddress,Colour", "--in", file.string()},
      {"scan", "domain", "CORP", "--in", Path("bad.nml").string(), "--out", file.string()},
      {"scan", "network", "--out", Path("missing/folder/x.nml").string()},
      {"scan", "fetch", "--days", "-3", "--in", file.string()},
  };
  for (const auto& args : cases) {
    const CliResult result = Cli(args);
    EXPECT_EQ(result.code, 2) << args[1] << " " << args[2] << ": " << result.err;
    EXPECT_FALSE(result.err.empty());
  }
  EXPECT_EQ(lw::test::ReadText(file), before);
}

// A range with no machines in it ends with 1 and leaves the file untouched.
TEST_F(ScanCommandTest, AScanThatFindsNothingLeavesTheFileAsItWas) {
  const fs::path file = Path("kept.nml");
  ASSERT_EQ(Cli({"scan", "network", "--out", file.string()}).code, 0);
  const std::string before = lw::test::ReadText(file);
  const CliResult result = Cli({"scan", "range", "10.99.0.1", "10.99.0.3", "--in", file.string()});
  EXPECT_EQ(result.code, 1);
  EXPECT_NE(result.out.find("Nothing found"), std::string::npos) << result.out;
  EXPECT_EQ(lw::test::ReadText(file), before);
}

// Names match in any case and may have spaces after commas; an empty list gives the same mask as
// none.
TEST(DetailOptionListTest, NamesAreTheOptionFieldsInAnyCase) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"", 0x1},
      {"none", 0x1},
      {"all", 0x7FFFF},
      {"ipaddress, OSVersion", 0x25},
      {"MonitorType", 0x41001},  // WMI alone reads it: UseWMI comes with it
      {"UseWMI", 0x40001},
  };
  for (const auto& [list, mask] : cases)
    EXPECT_EQ(ParseDetailOptionList(list), mask) << list;
  // A name with extra leading characters is not a valid name and throws UsageError.
  EXPECT_THROW(ParseDetailOptionList("dcIPAddress"), UsageError);
}

}  // namespace
}  // namespace lw::app::cli::test
