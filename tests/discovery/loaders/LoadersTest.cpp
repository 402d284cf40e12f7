/*
 * Runs each loader kind to its end against the fixture lab, then checks the machine table, the
 * tree and the summary. The kinds are a whole-network scan, a domain scan, an IP range scan, a
 * fetch of missing or aged machines, and refresh and update rescans. Machine builds the starting
 * records, and the fixture's fixed clock now_ lets dates be checked exactly. The last test
 * compares the tree left by a scan's batches with a fresh build from the table, and counts the
 * resets this took.
 */
#include <gtest/gtest.h>

#include "discovery/loaders/TFetchDataSetThread.h"
#include "discovery/loaders/TLoadDomainDataSetThread.h"
#include "discovery/loaders/TLoadViaIPRangeDataSetThread.h"
#include "discovery/loaders/TRefreshDataSetThread.h"
#include "discovery/tree/TreeBuilder.h"
#include "tests/discovery/loaders/LoaderFixture.h"

namespace lw::discovery::test {
namespace {

using Names = std::vector<std::string>;
constexpr const char* kWindowsNetwork = "Microsoft Windows Network";

// The fixture lab's browse list in the order of the walk.
const Names kBrowseList = {"CORP\\ADMINPC",   "CORP\\XP01",       "CORP\\VISTA01", "CORP\\XP02",
                           "CORP\\OFFLINE01", "CORP\\LOCKED01",   "CORP\\NT4SRV",  "CORP\\W2K01",
                           "CORP\\DC01",      "WORKGROUP\\HOME01"};

// Every record made here belongs to the Windows network provider; flags default to 1 unless given.
MachineRecord Machine(std::string domain, std::string machine, std::uint32_t flags = 1) {
  MachineRecord r;
  r.provider = kWindowsNetwork;
  r.domain = std::move(domain);
  r.machine = std::move(machine);
  r.flags = flags;
  return r;
}

TEST_F(LoaderTest, AWholeNetworkScanWithoutOptionsFindsTheBrowseListNoneRed) {
  // Not in the lab's browse list, so it must disappear when the scan replaces the table.
  Add(Machine("OLD", "GONE01"));
  const LoaderSummary summary = Run(std::make_unique<TLoadDataSetThread>(Context()));
  EXPECT_FALSE(summary.stopped);
  EXPECT_EQ(summary.total, 10);
  EXPECT_EQ(summary.written, 10);
  EXPECT_EQ(Machines(), kBrowseList) << "the table was replaced";
  for (const char* machine : {"XP01", "OFFLINE01", "DC01"}) {
    const MachineRecord r = Record(machine);
    EXPECT_EQ(r.flags, kContentScanned) << machine;
    EXPECT_EQ(r.provider, kWindowsNetwork);
    // scanDate keeps only the whole part of now_ (46000.5 gives 46000.0), while lastUpdateDateTime
    // keeps the full value.
    EXPECT_EQ(r.scanDate, 46000.0);
    EXPECT_EQ(r.lastUpdateDateTime, 46000.5);
  }
  // A scan with only kContentScanned sends no request to the machines themselves, not even to one
  // that is off the network.
  for (const char* machine : {"XP01", "OFFLINE01"})
    EXPECT_EQ(platform_->lab->Counts(machine).Total(), 0u) << machine << " is asked nothing";
  // The tree sorts machines by name within each domain, unlike the table, which keeps the browse
  // order.
  EXPECT_EQ(TreeAsText(tree_),
            "Microsoft Windows Network\n"
            "  CORP\n    ADMINPC\n    DC01\n    LOCKED01\n    NT4SRV\n    OFFLINE01\n"
            "    VISTA01\n    W2K01\n    XP01\n    XP02\n"
            "  WORKGROUP\n    HOME01\n");
  EXPECT_EQ(view_.ends, 1);
  EXPECT_EQ(view_.statuses.front(), "") << "the network status is cleared first";
  EXPECT_EQ(view_.statuses[1], "Processing Machine: <RED>\\\\ADMINPC</RED> starting...");
}

TEST_F(LoaderTest, AllOptionsMarkTheMachinesThatCannotBeManagedRedAndCollectTheOthers) {
  Run(std::make_unique<TLoadDataSetThread>(Context(kContentAllDetails)));
  EXPECT_EQ(Machines(), (Names{"CORP\\ADMINPC", "CORP\\XP01", "CORP\\VISTA01", "CORP\\XP02 [red]",
                               "CORP\\OFFLINE01 [red]", "CORP\\LOCKED01 [red]", "CORP\\NT4SRV",
                               "CORP\\W2K01", "CORP\\DC01", "WORKGROUP\\HOME01 [red]"}))
      << "off the network, no remote registry running, no administrator rights";
  const MachineRecord xp01 = Record("XP01");
  EXPECT_EQ(xp01.flags, kContentAllDetails);
  EXPECT_EQ(xp01.ipAddress, "10.20.0.11");
  EXPECT_EQ(xp01.osVersion, "5.1");
  EXPECT_EQ(xp01.biosSerialNumber, "7XKQ2J1");
  EXPECT_EQ(xp01.currentUsers, "jsmith");
  EXPECT_EQ(Record("NT4SRV").osVersion, "4.0");
  EXPECT_EQ(Record("VISTA01").monitorType, "<WMI not available>");
  EXPECT_EQ(Record("W2K01").monitorType, "<WMI The RPC server is unavailable.>");
  const MachineRecord offline = Record("OFFLINE01");
  // An unreachable machine still gets the requested flags plus kContentDisconnected and the scan
  // date, but no address.
  EXPECT_EQ(offline.flags, kContentAllDetails | kContentDisconnected);
  EXPECT_EQ(offline.ipAddress, "");
  EXPECT_EQ(offline.scanDate, 46000.0);
  // The stages of a machine come before its slow steps.
  const auto at = [&](const std::string& text) {
    // Position of the first status equal to text, or the list's size when there is none.
    return std::find(view_.statuses.begin(), view_.statuses.end(), text) - view_.statuses.begin();
  };
  EXPECT_LT(at("Processing Machine: <RED>\\\\XP01</RED> starting..."),
            at("Processing Machine: <RED>\\\\XP01</RED> fetching WMI information..."));
}

TEST_F(LoaderTest, ANetworkThatGivesNothingLeavesTheTableAsItWas) {
  // Every browse open fails with 1222, so the scan finds nothing and the earlier table survives
  // untouched.
  Load({{"\"timeScale\": 0,", R"("timeScale": 0, "browseFaults": [{ "openError": 1222 }],)"}});
  Add(Machine("CORP", "KEPT01"));
  const LoaderSummary summary = Run(std::make_unique<TLoadDataSetThread>(Context()));
  EXPECT_TRUE(summary.nothingFound);
  EXPECT_NE(summary.error.find("The network is unavailable."), std::string::npos) << summary.error;
  EXPECT_EQ(Machines(), Names{"CORP\\KEPT01"});
}

TEST_F(LoaderTest, ADomainScanReplacesThatDomainsMachinesAndKeepsTheRest) {
  MachineRecord home = Machine("WORKGROUP", "HOME01");
  home.description = "kept";
  Add(home);
  Add(Machine("CORP", "GONE01"));  // no longer in the browse list: stays
  Add(Machine("CORP", "XP01", kContentManualEntry));
  Add(Machine("corp", "XP01"));  // another domain name, compared exactly
  const LoaderSummary summary = Run(std::make_unique<TLoadSpecificDomainDataSetThread>(
      Context(kContentIPAddress | kContentScanned), kWindowsNetwork, "CORP"));
  // total counts only CORP's nine machines. Kept rows stay first: WORKGROUP\HOME01 with its
  // description, CORP\GONE01, and corp\XP01, whose domain differs in case. The manually entered
  // CORP\XP01 is gone, and the scanned CORP machines follow in browse order.
  EXPECT_EQ(summary.total, 9);
  EXPECT_EQ(Machines(),
            (Names{"WORKGROUP\\HOME01", "CORP\\GONE01", "corp\\XP01", "CORP\\ADMINPC", "CORP\\XP01",
                   "CORP\\VISTA01", "CORP\\XP02 [red]", "CORP\\OFFLINE01 [red]",
                   "CORP\\LOCKED01 [red]", "CORP\\NT4SRV", "CORP\\W2K01", "CORP\\DC01"}));
  EXPECT_EQ(Record("HOME01").description, "kept");
  // The address comes from the lab because the mask asked for kContentIPAddress.
  EXPECT_EQ(Record("VISTA01").ipAddress, "10.20.0.12");
}

TEST_F(LoaderTest, ARangeScanFindsTheMachinesWithAReverseNameMinusTheIgnored) {
  Add(Machine("CORP", "OLD01"));
  const LoaderSummary summary = Run(std::make_unique<TLoadViaIPRangeDataSetThread>(
      Context(), kWindowsNetwork, "LAB", "10.20.0.1", "10.20.0.30", Names{"10.20.0.12"}));
  EXPECT_EQ(summary.total, 4);
  EXPECT_EQ(Machines(), (Names{"LAB\\ADMINPC", "LAB\\DC01", "LAB\\XP01", "LAB\\XP02"}))
      << "found by address order, first label upper-cased; VISTA01 (10.20.0.12) ignored";
  // The status for the range's last address shows the walk reaches the end of the range.
  EXPECT_NE(std::find(view_.statuses.begin(), view_.statuses.end(),
                      "Processing Machine: <RED>10.20.0.30</RED> refreshing via IP Range..."),
            view_.statuses.end());
}

TEST_F(LoaderTest, ARangeThatIsNotValidOrFindsNothingLeavesTheTableAsItWas) {
  Add(Machine("CORP", "KEPT01"));
  const std::pair<const char*, const char*> ranges[] = {
      {"10.20.0.1", "10.20.0.256"},  // not an address
      {"10.20.1.1", "10.20.0.5"},    // from above to
      {"10.99.0.1", "10.99.0.9"},    // nobody there
  };
  for (const auto& [from, to] : ranges) {
    const LoaderSummary summary = Run(std::make_unique<TLoadViaIPRangeDataSetThread>(
        Context(), kWindowsNetwork, "LAB", from, to, Names{}));
    // A bad address, a range running downward and an empty range each end with nothingFound and an
    // error text, leaving KEPT01 alone.
    EXPECT_TRUE(summary.nothingFound) << from << " " << to;
    EXPECT_FALSE(summary.error.empty());
    EXPECT_EQ(Machines(), Names{"CORP\\KEPT01"}) << from << " " << to;
  }
}

TEST_F(LoaderTest, AFetchAddsWhatTheTableLacksAndInAgeModeRescansTheOld) {
  MachineRecord old = Machine("corp", "xp01");  // known, ignoring case; scanned long ago
  old.scanDate = 45000;
  old.description = "desk";
  const std::int32_t oldId = Add(old);
  MachineRecord recent = Machine("CORP", "DC01");
  recent.scanDate = 45995;
  const std::int32_t recentId = Add(recent);
  Add(Machine("WORKGROUP", "ADMINPC"));  // another domain: no help

  const auto fetch = [&](bool aged) {
    return std::make_unique<TFetchDataSetThread>(Context(kContentOSVersion | kContentScanned),
                                                 kWindowsNetwork, "CORP", aged, 30);
  };
  auto loader = fetch(false);
  // Taken before the run, so FetchedMachines below lists the records added since this moment.
  const double since = loader->StartMoment();
  Run(std::move(loader));
  Names added;
  {
    const auto guard = table_.Guard();
    for (const std::int32_t id : FetchedMachines(table_, since))
      added.push_back(table_.Find(id)->machine);
  }
  // The CORP browse list minus XP01, matched by corp\xp01 regardless of case, and minus DC01.
  // WORKGROUP\ADMINPC does not count as CORP's ADMINPC.
  EXPECT_EQ(added,
            (Names{"ADMINPC", "VISTA01", "XP02", "OFFLINE01", "LOCKED01", "NT4SRV", "W2K01"}));
  EXPECT_EQ(Record("xp01").osVersion, "") << "known: not rescanned without age mode";

  now_ += 1.0 / 24;
  // One hour later in age mode with 30 days: xp01, scanned at 45000, is about 1000 days old and is
  // rescanned in place, keeping its id and description. DC01, at 45995, is about 5 days old and is
  // left alone.
  Run(fetch(true));
  const MachineRecord xp01 = Record("xp01");
  EXPECT_EQ(xp01.id, oldId);
  EXPECT_EQ(xp01.osVersion, "5.1");
  EXPECT_EQ(xp01.description, "desk");
  EXPECT_EQ(xp01.scanDate, 46000.0);
  EXPECT_EQ(Record("DC01").id, recentId);
  EXPECT_EQ(Record("DC01").osVersion, "") << "scanned within 30 days";
  // Three starting records plus the seven fetched give 10.
  EXPECT_EQ(table_.Count(), 10u) << "nothing added twice";
}

TEST_F(LoaderTest, ARefreshRewritesEveryDetailAnUpdateKeepsWhatItCannotRead) {
  MachineRecord offline = Machine("CORP", "OFFLINE01", kContentAllDetails);
  offline.description = "desk";
  offline.osVersion = "5.1";
  offline.scanDate = 45000;
  const std::int32_t offlineId = Add(offline);
  MachineRecord xp01 = Machine("CORP", "XP01", kContentScanned | kContentProcessor);
  xp01.processor = "old processor";
  xp01.scanDate = 45999;
  const std::int32_t xp01Id = Add(xp01);
  MachineRecord dc01 = Machine("CORP", "DC01");
  dc01.scanDate = 46000;
  const std::int32_t dc01Id = Add(dc01);
  const std::vector<std::int32_t> ids{offlineId, xp01Id, dc01Id};
  const std::uint32_t mask = kContentScanned | kContentOSVersion;

  // Update, machines older than one day: OFFLINE01 does not answer and stays as it was.
  std::vector<std::int32_t> chosen;
  {
    const auto guard = table_.Guard();
    chosen = MachinesToUpdate(table_, ids, 1, now_);
    // With 1 day only OFFLINE01 (45000) is chosen, not XP01 (45999) or DC01 (46000); -1 returns
    // every id in the order given.
    EXPECT_EQ(MachinesToUpdate(table_, ids, -1, now_), ids);
  }
  EXPECT_EQ(chosen, (std::vector<std::int32_t>{offlineId}));
  chosen.push_back(xp01Id);
  Run(std::make_unique<TRefreshDataSetThread>(Context(mask), chosen, RescanMode::Update));
  // Update keeps the old values of a machine that does not answer, scan date included.
  EXPECT_EQ(Record("OFFLINE01").osVersion, "5.1");
  EXPECT_EQ(Record("OFFLINE01").scanDate, 45000.0);
  EXPECT_EQ(Record("XP01").processor, "old processor") << "not read now: kept";
  // Update adds the flags it read to the ones already there.
  EXPECT_EQ(Record("XP01").flags, kContentScanned | kContentProcessor | kContentOSVersion);

  // Refresh: the red machine loses its details but keeps its description.
  Run(std::make_unique<TRefreshDataSetThread>(Context(mask), ids, RescanMode::Refresh));
  const MachineRecord red = Record("OFFLINE01");
  // Refresh sets the flags to the mask, adding kContentDisconnected for the machine that did not
  // answer. It clears the details it could not read but keeps the description.
  EXPECT_EQ(red.flags, mask | kContentDisconnected);
  EXPECT_EQ(red.osVersion, "");
  EXPECT_EQ(red.description, "desk");
  EXPECT_EQ(Record("XP01").processor, "");
  EXPECT_EQ(Record("DC01").osVersion, "5.2");
}

/// Counts the resets a view of the tree hears.
struct ResetCounter : TreeObserver {
  void BeforeInsert(NodeId, std::size_t) override {}
  void AfterInsert() override {}
  void BeforeRemove(NodeId, std::size_t) override {}
  void AfterRemove() override {}
  void BeforeReset() override {}
  // Only finished resets are counted; inserts and removals are ignored.
  void AfterReset() override { ++resets; }
  int resets = 0;
};

TEST_F(LoaderTest, AtAScansEndTheTreeIsWhatABuildOfTheTableGives) {
  // The scan's end builds the tree apart and swaps it in only when the batches gave another.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TBaseDataSetThread>(LoaderContext)> loader;
    int resets;
  };
  // The cases share one table and run in order: the first scan fills an empty table, the second
  // repeats it, and the domain scan follows.
  const Case cases[] = {
      {"network, empty table",
       [](LoaderContext c) { return std::make_unique<TLoadDataSetThread>(std::move(c)); }, 0},
      {"network again",
       [](LoaderContext c) { return std::make_unique<TLoadDataSetThread>(std::move(c)); }, 0},
      // The provider node was made by a CORP record the scan deleted; a build takes the first
      // record left, so the end brings the built tree in.
      {"domain",
       [](LoaderContext c) {
         return std::make_unique<TLoadSpecificDomainDataSetThread>(std::move(c), kWindowsNetwork,
                                                                   "CORP");
       },
       1},
  };
  ResetCounter counter;
  tree_.SetObserver(&counter);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoaderContext context = Context(kContentScanned | kContentIPAddress);
    context.batchDelay = std::chrono::hours(1);  // one batch, posted at the end
    counter.resets = 0;
    view_.treeChanges = 0;
    const LoaderSummary summary = Run(c.loader(std::move(context)));
    ASSERT_EQ(summary.batchesPosted, 1u);
    EXPECT_GT(view_.treeChanges, 2) << "a batch of 10 or more records reaches the tree in parts";
    MachineTree built;
    BuildTree(table_, built, filter_);
    // SameNodes compares the live tree with one built fresh from the table.
    EXPECT_TRUE(SameNodes(tree_, built));
    EXPECT_EQ(counter.resets, c.resets);
  }
  tree_.SetObserver(nullptr);
}

}  // namespace
}  // namespace lw::discovery::test
