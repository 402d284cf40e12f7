/*
 * Tests the machine tree. BuildTree turns a filtered MachineTable into provider, domain and
 * machine nodes with detail rows, and UpdateTree and BuildTreeInSlices must end where a full build
 * does. The TreeCommands functions change records and nodes together. TreeAsText renders a tree as
 * indented lines for comparison, and Find walks caption paths to reach single nodes. Several tests
 * require a tree changed by commands to match a fresh build from the table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "discovery/tree/CaptionOrder.h"
#include "discovery/tree/TreeBuilder.h"
#include "discovery/tree/TreeCommands.h"
#include "discovery/tree/TreeText.h"
#include "tests/discovery/MachineRecords.h"

namespace lw::discovery {
namespace {

using test::Add;
using test::Machine;

constexpr const char* kMs = "Microsoft Windows Network";

// Splits the path at '/'. At each level it keeps the last node whose caption equals the segment
// exactly, then descends into that node's children. Any segment without a match gives kNoNode. For
// "P/D/A" it looks for P among the roots, D among P's children and A among D's children.
NodeId Find(const MachineTree& tree, const std::string& path) {
  // "Provider/Domain/Machine" by captions.
  std::span<const NodeId> level = tree.Roots();
  NodeId found = kNoNode;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string caption = path.substr(start, end - start);
    found = kNoNode;
    for (const NodeId id : level) {
      if (tree.Node(id).caption == caption) found = id;
    }
    if (found == kNoNode) return kNoNode;
    level = tree.Children(found);
    start = end + 1;
  }
  return found;
}

// A fresh build from the table, rendered as text, is the reference the other trees are compared
// with.
std::string Built(MachineTable& table, const FilterConditions& filter = {}) {
  MachineTree tree;
  BuildTree(table, tree, filter);
  return TreeAsText(tree);
}

// Only flagged details get rows, written "Label: value" even when empty and sorted by label, with
// the Installed Apps group last and its lines sorted. The cases show a Scan Date row only when
// some detail other than installed apps is flagged. A red machine gets no detail rows, and with
// the description flag its description follows the caption.
TEST(MachineTreeTest, DetailRowsFollowTheFlags) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    const char* expected;
  };
  const Case cases[] = {
      {"mask 1: no detail, no scan date", kContentScanned, "P\n  D\n    PC\n"},
      {"installed apps only: no scan date", kContentScanned | kContentInstalledApps,
       "P\n  D\n    PC\n      Installed Apps\n        Office\n        Reader\n"},
      {"red: no detail rows", 0x7FFFF | kContentDisconnected, "P\n  D\n    PC: Desk [red]\n"},
      {"description shows in the value", kContentScanned | kContentDescription,
       "P\n  D\n    PC: Desk\n      Scan Date: 2025-12-09\n"},
      {"empty details still get their rows", kContentScanned | kContentOSType | kContentProcessor,
       "P\n  D\n    PC\n      Processor:\n      Scan Date: 2025-12-09\n      Type:\n"},
      {"sorted details, then the group",
       kContentScanned | kContentIPAddress | kContentBuildNumber | kContentInstalledApps,
       "P\n  D\n    PC\n      Build Number: 2600\n      IP Address: 10.0.0.1\n      Scan Date: "
       "2025-12-09\n      Installed Apps\n        Office\n        Reader\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineTable table;
    MachineRecord record = Machine("P", "D", "PC", c.flags);
    record.description = "Desk";
    record.ipAddress = "10.0.0.1";
    record.buildNumber = 2600;
    record.scanDate = 46000;  // 2025-12-09
    record.installedApps = "Reader\r\nOffice\r\n";
    Add(table, record);
    EXPECT_EQ(Built(table), c.expected);
  }
}

// Descending order reverses both the detail rows and the app lines, but the Installed Apps group
// still comes after the details. A bare "\n" separates apps just as "\r\n" does.
TEST(MachineTreeTest, DetailRowsComeBeforeTheAppsGroupInEitherOrder) {
  MachineTable table;
  MachineRecord record =
      Machine("P", "D", "PC",
              kContentScanned | kContentIPAddress | kContentProcessor | kContentInstalledApps);
  record.installedApps = "Zip\nAcrobat";
  Add(table, record);
  MachineTree tree;
  BuildTree(table, tree, {});
  tree.SetOrder(SortOrder::Descending);
  EXPECT_EQ(TreeAsText(tree),
            "P\n  D\n    PC\n      Scan Date:\n      Processor:\n      IP Address:\n"
            "      Installed Apps\n        Zip\n        Acrobat\n");
}

// Providers and domains group ignoring case, so "microsoft windows network" and "corp" join the
// existing nodes. Machines sort character by character ignoring case, with case only breaking
// ties: "a10" comes before "A9" since 1 is less than 9, and "b1" comes before "B1".
TEST(MachineTreeTest, ProvidersAndDomainsGroupIgnoringCaseAndSortTheLocaleWay) {
  MachineTable table;
  Add(table, Machine(kMs, "CORP", "b2"));
  Add(table, Machine("NetWare", "CORP", "N1"));
  Add(table, Machine(kMs, "corp", "B1"));
  Add(table, Machine("microsoft windows network", "Lab", "_X"));
  Add(table, Machine(kMs, "CORP", "a10"));
  Add(table, Machine(kMs, "CORP", "A9"));
  Add(table, Machine(kMs, "CORP", "b1"));
  // The same domain name under two providers makes two domain nodes; captions are those of the
  // first record that needed the node.
  EXPECT_EQ(Built(table),
            "Microsoft Windows Network\n  CORP\n    a10\n    A9\n    b1\n    B1\n    b2\n"
            "  Lab\n    _X\nNetWare\n  CORP\n    N1\n");
}

// Case counts only when the texts are otherwise equal, with lower case first. "_" sorts before
// digits, digits sort before letters, and a prefix sorts first.
TEST(MachineTreeTest, CaptionOrderPutsCaseLast) {
  EXPECT_LT(CompareCaptions("a", "A"), 0);
  EXPECT_LT(CompareCaptions("A", "b"), 0);
  EXPECT_LT(CompareCaptions("_x", "1"), 0);
  EXPECT_LT(CompareCaptions("9", "a"), 0);
  EXPECT_LT(CompareCaptions("PC", "pc1"), 0);
  EXPECT_EQ(CompareCaptionsIgnoringCase("Pc", "pC"), 0);
}

// Description "keep" matches "KEEP" ignoring case, and C passes through the Or, so only B is
// hidden. Domain E still appears because C is shown under it.
TEST(MachineTreeTest, FilterDecidesWhichRecordsAreShown) {
  MachineTable table;
  MachineRecord a = Machine(kMs, "D", "A", kContentScanned | kContentDescription);
  a.description = "keep";
  Add(table, a);
  Add(table, Machine(kMs, "D", "B"));
  Add(table, Machine(kMs, "E", "C"));
  const FilterConditions filter{{FilterCombine::And, FilterOperator::Equal, "Description", "KEEP"},
                                {FilterCombine::Or, FilterOperator::Equal, "MachineName", "c"}};
  EXPECT_EQ(Built(table, filter),
            std::string(kMs) + "\n  D\n    A: keep\n      Scan Date:\n  E\n    C\n");
}

/// A batch update must leave the tree exactly as a rebuild would.
TEST(MachineTreeTest, BatchUpdatesMatchAFullRebuild) {
  // A fixed seed makes every run take the same edits. Each round makes eight random deletes,
  // rescans or additions and collects the touched IDs, deleted ones included. UpdateTree on the
  // old tree must then give the same text as a fresh build.
  std::mt19937 random(7);
  MachineTable table;
  MachineTree tree;
  // One spelling per name: a node keeps the caption of the record that made it, which a rebuild
  // may take from another record.
  const char* providers[] = {kMs, "NetWare", "Banyan"};
  const char* domains[] = {"CORP", "LAB", "Sales", "HQ"};
  for (int round = 0; round < 30; ++round) {
    std::vector<std::int32_t> batch;
    for (int i = 0; i < 8; ++i) {
      const auto pick = random() % 4;
      const std::vector<std::int32_t> ids = table.Ids();
      // With an empty table, a delete or rescan pick falls through to adding a machine.
      if (pick == 0 && !ids.empty()) {  // delete
        const std::int32_t id = ids[random() % ids.size()];
        const auto guard = table.Guard();
        table.Delete(id);
        batch.push_back(id);
      } else if (pick == 1 && !ids.empty()) {  // rescan: new flags and details
        const auto guard = table.Guard();
        MachineRecord record = *table.Find(ids[random() % ids.size()]);
        record.flags = (random() % 2) ? 0x3FFFF : (kContentScanned | kContentDisconnected);
        record.installedApps = "App " + std::to_string(random() % 5) + "\r\nZed";
        table.Update(record);
        batch.push_back(record.id);
      } else {  // a new machine
        MachineRecord record = Machine(providers[random() % 3], domains[random() % 4],
                                       "PC" + std::to_string(random() % 40),
                                       (random() % 2) ? 0x3FFFFu : std::uint32_t{kContentScanned});
        batch.push_back(Add(table, record));
      }
    }
    UpdateTree(table, tree, {}, batch);
    SCOPED_TRACE(round);
    ASSERT_EQ(TreeAsText(tree), Built(table));
  }
}

TEST(MachineTreeTest, ABuildInSlicesOfRowsIsTheWholeBuild) {
  MachineTable table;
  const char* domains[] = {"CORP", "corp", "LAB", "Sales"};
  // There are six hundred records: every seventh one, from index 0, is under NetWare, domains
  // cycle through CORP, corp, LAB and Sales, and names repeat after 450. The filter on "corp" is
  // run alongside no filter, and each sliced build must equal the whole build.
  for (int i = 0; i < 600; ++i)
    Add(table, Machine(i % 7 ? kMs : "NetWare", domains[i % 4], "PC" + std::to_string(i % 450),
                       i % 3 ? 0x3FFFFu : std::uint32_t{kContentScanned}));
  const FilterConditions filter{{FilterCombine::And, FilterOperator::Equal, "DomainName", "corp"}};
  for (const FilterConditions& conditions : {FilterConditions{}, filter}) {
    MachineTree whole;
    BuildTree(table, whole, conditions);
    MachineTree sliced;
    ASSERT_TRUE(BuildTreeInSlices(table, sliced, conditions));
    EXPECT_TRUE(SameNodes(whole, sliced));
  }
}

// Each change is applied to a second, freshly built tree and must make SameNodes false, except for
// the empty change. A carries detail rows, so its first child is a detail node.
TEST(MachineTreeTest, SameNodesSeesEveryDifferenceThatShows) {
  MachineTable table;
  Add(table, Machine(kMs, "D", "A", 0x3FFFF));
  Add(table, Machine(kMs, "D", "B"));
  MachineTree tree;
  BuildTree(table, tree, {});
  const NodeId a = Find(tree, std::string(kMs) + "/D/A");
  struct Case {
    const char* name;
    std::function<void(MachineTree&)> change;
  };
  const Case cases[] = {
      {"nothing", [](MachineTree&) {}},
      {"value", [&](MachineTree& t) { t.SetValue(t.Children(a)[0], "x"); }},
      {"image", [&](MachineTree& t) { t.SetImage(a, kImageRedMachine); }},
      {"caption", [&](MachineTree& t) { t.SetCaption(a, "a"); }},
      {"order", [](MachineTree& t) { t.SetOrder(SortOrder::Descending); }},
      {"a node less", [&](MachineTree& t) { t.Remove(t.Children(a)[0]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineTree other;
    BuildTree(table, other, {});
    c.change(other);
    EXPECT_EQ(SameNodes(tree, other), std::string(c.name) == "nothing");
  }
  // The record behind each node counts too, though no caption shows it.
  MachineTable reordered;
  Add(reordered, Machine(kMs, "D", "B"));
  Add(reordered, Machine(kMs, "D", "A", 0x3FFFF));
  MachineTree other;
  BuildTree(reordered, other, {});
  EXPECT_EQ(TreeAsText(other), TreeAsText(tree));
  EXPECT_FALSE(SameNodes(tree, other));
}

// The bool admits red machines: B was entered by hand and is left out without it. IDs come in the
// order of the selected nodes and then of their rows, so selecting E before D gives C, A, B.
TEST(MachineTreeTest, CollectSelectedMachinesByKindOfTheFirstNode) {
  MachineTable table;
  const auto a = Add(table, Machine(kMs, "D", "A"));
  const auto b = Add(table, Machine(kMs, "D", "B", kContentManualEntry));
  const auto c = Add(table, Machine(kMs, "E", "C"));
  const auto n = Add(table, Machine("NetWare", "D", "N"));
  MachineTree tree;
  BuildTree(table, tree, {});
  const NodeId ms = Find(tree, kMs);
  const NodeId d = Find(tree, std::string(kMs) + "/D");
  const NodeId e = Find(tree, std::string(kMs) + "/E");
  const NodeId nodeA = Find(tree, std::string(kMs) + "/D/A");
  const NodeId nodeB = Find(tree, std::string(kMs) + "/D/B");

  using Ids = std::vector<std::int32_t>;
  EXPECT_EQ(CollectSelectedMachines(table, tree, std::vector{ms}, true), (Ids{a, b, c}));
  EXPECT_EQ(CollectSelectedMachines(table, tree, std::vector{ms}, false), (Ids{a, c}));
  EXPECT_EQ(CollectSelectedMachines(table, tree, std::vector{e, d}, true), (Ids{c, a, b}));
  EXPECT_EQ(CollectSelectedMachines(table, tree, std::vector{nodeB, nodeA}, true), (Ids{b, a}));
  EXPECT_EQ(CollectSelectedMachines(table, tree, std::vector{nodeB}, false), Ids{});
  EXPECT_EQ(CollectSelectedMachines(table, tree, {}, true), Ids{});
  // A domain of the same name under another provider is not mixed in.
  EXPECT_EQ(CollectSelectedMachines(table, tree, std::vector{Find(tree, "NetWare/D")}, true),
            Ids{n});
  // A record deleted behind the tree's back is not collected.
  {
    const auto guard = table.Guard();
    table.Delete(a);
  }
  EXPECT_EQ(CollectSelectedMachines(table, tree, std::vector{d}, true), Ids{b});
}

// The first argument is the kind of the first selected node, or none yet. With none, providers,
// machines and details may start a selection, but the installed-apps group may not. After a first
// node, the cases accept a domain after a domain and a red machine after a machine, refuse a
// second provider, and let a provider follow a detail.
TEST(MachineTreeTest, SelectionRule) {
  EXPECT_TRUE(SelectionAccepts(std::nullopt, kImageProvider));
  EXPECT_TRUE(SelectionAccepts(std::nullopt, kImageRedMachine));
  EXPECT_TRUE(SelectionAccepts(std::nullopt, kImageDetail));
  EXPECT_FALSE(SelectionAccepts(std::nullopt, kImageInstalledApps));
  EXPECT_FALSE(SelectionAccepts(kImageProvider, kImageProvider));
  EXPECT_TRUE(SelectionAccepts(kImageMachine, kImageRedMachine));
  EXPECT_FALSE(SelectionAccepts(kImageMachine, kImageDomain));
  EXPECT_TRUE(SelectionAccepts(kImageDomain, kImageDomain));
  EXPECT_FALSE(SelectionAccepts(kImageDomain, kImageMachine));
  EXPECT_TRUE(SelectionAccepts(kImageDetail, kImageProvider));
}

// Renaming changes the field of the node's level. A machine rename is upper-cased and reaches
// every record with that name ignoring case, including NetWare's "Pc1". A domain rename keeps the
// given case and reaches every provider. A provider rename changes only that provider's records.
// The tree is updated, so the new caption can be found.
TEST(MachineTreeTest, RenameChangesTheFieldOfTheNodesLevelInEveryRecord) {
  MachineTable table;
  Add(table, Machine(kMs, "CORP", "PC1"));
  Add(table, Machine("NetWare", "corp", "Pc1"));
  Add(table, Machine(kMs, "LAB", "PC2"));
  MachineTree tree;
  BuildTree(table, tree, {});

  EXPECT_EQ(RenameNode(table, tree, Find(tree, std::string(kMs) + "/CORP/PC1"), "desk7"), "");
  EXPECT_EQ(table.ReadRow(0).machine, "DESK7");
  EXPECT_EQ(table.ReadRow(1).machine, "DESK7");  // every domain, any case
  EXPECT_EQ(table.ReadRow(2).machine, "PC2");
  EXPECT_NE(Find(tree, std::string(kMs) + "/CORP/DESK7"), kNoNode);

  EXPECT_EQ(RenameNode(table, tree, Find(tree, std::string(kMs) + "/CORP"), "Head"), "");
  EXPECT_EQ(table.ReadRow(0).domain, "Head");
  EXPECT_EQ(table.ReadRow(1).domain, "Head");  // under every provider

  EXPECT_EQ(RenameNode(table, tree, Find(tree, "NetWare"), "Novell"), "");
  EXPECT_EQ(table.ReadRow(1).provider, "Novell");
  EXPECT_EQ(table.ReadRow(0).provider, kMs);

  // A machine name that cannot be one changes nothing.
  const std::string error =
      RenameNode(table, tree, Find(tree, std::string(kMs) + "/LAB/PC2"), "a\\b");
  EXPECT_NE(error.find("not a machine name"), std::string::npos);
  EXPECT_EQ(table.ReadRow(2).machine, "PC2");
  EXPECT_EQ(RenameNode(table, tree, Find(tree, std::string(kMs) + "/LAB/PC2"), ""), "");
  EXPECT_EQ(table.ReadRow(2).machine, "PC2");
}

// Deleting the three machines empties Solo and its domain, and also domain E, so those nodes go
// too. The tree then matches a fresh build of the one remaining record.
TEST(MachineTreeTest, DeleteRemovesEmptiedAncestors) {
  MachineTable table;
  const auto only = Add(table, Machine("Solo", "ONE", "M1", 0x3FFFF));
  Add(table, Machine(kMs, "D", "A"));
  Add(table, Machine(kMs, "D", "B"));
  Add(table, Machine(kMs, "E", "C"));
  MachineTree tree;
  BuildTree(table, tree, {});
  EXPECT_EQ(
      DeleteSelected(table, tree,
                     std::vector{Find(tree, "Solo/ONE/M1"), Find(tree, std::string(kMs) + "/E/C"),
                                 Find(tree, std::string(kMs) + "/D/A")}),
      3u);
  EXPECT_FALSE(table.Contains(only));
  EXPECT_EQ(table.Count(), 1u);
  EXPECT_EQ(TreeAsText(tree), std::string(kMs) + "\n  D\n    B\n");
  EXPECT_EQ(TreeAsText(tree), Built(table));
}

// SetDescription writes both the record and the node value for every selected machine, without
// adding flags. RemoveRedMark turns the hand-entered flag into kContentScanned while keeping the
// other bits, and resets the node's image but adds no detail rows.
TEST(MachineTreeTest, DescriptionAndRedMarkChangeRecordAndNode) {
  MachineTable table;
  const auto red = Add(table, Machine(kMs, "D", "R", kContentManualEntry | 0x4));
  const auto green = Add(table, Machine(kMs, "D", "G"));
  MachineTree tree;
  BuildTree(table, tree, {});
  const NodeId r = tree.MachineNode(red);
  const NodeId g = tree.MachineNode(green);

  SetDescription(table, tree, std::vector{r, g}, "Hall");
  EXPECT_EQ(table.Find(red)->description, "Hall");
  EXPECT_EQ(tree.Node(g).value, "Hall");
  EXPECT_EQ(table.Find(green)->flags, kContentScanned);  // flags kept

  RemoveRedMark(table, tree, std::vector{r, g});
  EXPECT_EQ(table.Find(red)->flags, kContentScanned | 0x4u);
  EXPECT_EQ(tree.Node(r).image, kImageMachine);
  EXPECT_TRUE(tree.Children(r).empty());  // no detail rows until a rebuild
  BuildTree(table, tree, {});
  EXPECT_EQ(tree.Children(tree.MachineNode(red)).size(), 2u);  // IP Address and Scan Date

  ClearAll(table, tree);
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(tree.NodeCount(), 0u);
}

// DropMachines appends the selected machines to a queue table with the same name fields. Red
// machines are skipped, and a domain and machine pair already queued is skipped whatever its
// provider. Names that differ only in case count as different.
TEST(MachineTreeTest, DropSkipsRedMachinesAndQueuedPairs) {
  MachineTable table;
  Add(table, Machine(kMs, "D", "A"));
  Add(table, Machine(kMs, "D", "a"));  // differs in case only: its own row
  Add(table, Machine(kMs, "D", "R", kContentManualEntry));
  Add(table, Machine("NetWare", "D", "A"));  // same pair under another provider
  MachineTree tree;
  BuildTree(table, tree, {});
  tables::Table queue({{"ID", tables::FieldType::AutoInc, 0},
                       {"ProviderName", tables::FieldType::String, 60},
                       {"DomainName", tables::FieldType::String, 60},
                       {"MachineName", tables::FieldType::String, 60}});
  // Queue rows follow the tree's order, where lower case sorts first, so "a" lands before "A".
  const std::vector domains{Find(tree, std::string(kMs) + "/D"), Find(tree, "NetWare/D")};
  const DropCount first = DropMachines(table, tree, domains, queue);
  EXPECT_EQ(first.added, 2u);
  EXPECT_EQ(first.red, 1u);
  EXPECT_EQ(first.alreadyQueued, 1u);  // NetWare's D/A: the pair is queued by then
  const DropCount second = DropMachines(table, tree, domains, queue);
  EXPECT_EQ(second.added, 0u);  // a second drop adds nothing, and says why
  EXPECT_EQ(second.alreadyQueued, 3u);
  EXPECT_EQ(DropSummaryText(second),
            "No machine added to the queue; skipped: 1 red (not reachable at the last scan), 3 "
            "already queued.");
  ASSERT_EQ(queue.RecordCount(), 2u);
  EXPECT_EQ(queue.TextAt(0, "MachineName"), "a");
  EXPECT_EQ(queue.TextAt(1, "MachineName"), "A");
  EXPECT_EQ(queue.TextAt(1, "ProviderName"), kMs);
  // Red even when collected with IncludeRed.
  const DropCount red =
      DropMachines(table, tree, std::vector{Find(tree, std::string(kMs) + "/D/R")}, queue);
  EXPECT_EQ(red.added, 0u);
  EXPECT_EQ(red.red, 1u);
  // DropCount holds the added, red and already-queued counts in that order. The text uses
  // "machine" for a count of one and, with nothing skipped, ends after the added count.
  EXPECT_EQ(DropSummaryText({3, 1, 2}),
            "3 machines added to the queue; skipped: 1 red (not reachable at the last scan), 2 "
            "already queued.");
  EXPECT_EQ(DropSummaryText({1, 0, 0}), "1 machine added to the queue.");
}

// The count is padded: a one-digit count gets an extra blank before it, while 10000 gets none.
TEST(MachineTreeTest, StatusText) {
  EXPECT_EQ(MachinesStatusText(0), "Machines:  0");
  EXPECT_EQ(MachinesStatusText(7), "Machines:  7");
  EXPECT_EQ(MachinesStatusText(10000), "Machines: 10000");
}

}  // namespace
}  // namespace lw::discovery
