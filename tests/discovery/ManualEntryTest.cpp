#include <gtest/gtest.h>

#include "discovery/ranges/ManualEntry.h"
#include "discovery/tree/TreeBuilder.h"
#include "discovery/tree/TreeCommands.h"
#include "discovery/tree/TreeText.h"
#include "tests/discovery/MachineRecords.h"

namespace lw::discovery {
namespace {

using test::Add;
using test::Machine;

TEST(ManualEntryTest, TypedLettersTurnUpperCase) {
  EXPECT_EQ(TypedNameCharacter('a'), 'A');
  EXPECT_EQ(TypedNameCharacter('z'), 'Z');
  EXPECT_EQ(TypedNameCharacter('-'), '-');
  EXPECT_EQ(TypedNameCharacter('7'), '7');
  EXPECT_TRUE(ManualEntryComplete("PC1", "P", "D"));
  EXPECT_FALSE(ManualEntryComplete("PC1", "P", ""));
  EXPECT_FALSE(ManualEntryComplete("", "P", "D"));
  EXPECT_FALSE(ManualEntryComplete(" \r\n\t\n\n", "P", "D"));  // blank lines name no machine
  EXPECT_TRUE(ManualEntryComplete("\n\n PC1\n", "P", "D"));
}

TEST(ManualEntryTest, NamesAreCheckedAgainstTheTable) {
  MachineTable table;
  Add(table, Machine("P", "D", "PC1"));
  Add(table, Machine("Q", "D", "PC2"));
  struct Case {
    const char* names;
    std::vector<std::string> accepted;
    const char* message;
  };
  const Case cases[] = {
      {"PC3\r\n\r\n  PC4  \r\n", {"PC3", "PC4"}, ""},
      {"pc1", {"pc1"}, ""},  // pasted in lower case: a different machine
      {"PC2", {"PC2"}, ""},  // exists under another provider only
      {"PC3\nPC1", {}, "Machine D/PC1 already exists."},
      {"PC 5", {}, "\"PC 5\" is not a machine name: it holds a blank"},
      {"   \r\n", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    const ManualEntryCheck check = CheckManualEntry(table, "P", "D", c.names);
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.names, c.accepted);
  }
  EXPECT_EQ(CheckManualEntry(table, "P", "D", "PC1").caption, "Duplicate Machine Name");
}

TEST(ManualEntryTest, EnteredMachinesAreRedUntilScanned) {
  MachineTable table;
  MachineTree tree;
  std::vector<std::int32_t> ids;
  {
    const auto guard = table.Guard();
    for (const std::string& name : CheckManualEntry(table, "P", "D", "PC3\nPC4").names)
      ids.push_back(AppendManualMachine(table, "P", "D", name, 46000.5));
  }
  UpdateTree(table, tree, {}, ids);
  EXPECT_EQ(TreeAsText(tree), "P\n  D\n    PC3 [red]\n    PC4 [red]\n");
  const MachineRecord record = *table.Find(ids[0]);
  EXPECT_EQ(record.flags, 0x80001u);
  EXPECT_FALSE(record.scanDate.has_value());
  EXPECT_EQ(record.lastUpdateDateTime, 46000.5);

  // A drop onto the queue refuses them.
  tables::Table queue({{"ProviderName", tables::FieldType::String, 60},
                       {"DomainName", tables::FieldType::String, 60},
                       {"MachineName", tables::FieldType::String, 60}});
  EXPECT_EQ(DropMachines(table, tree, std::vector{tree.Roots()[0]}, queue).added, 0u);
}

TEST(ManualEntryTest, FoundMachinesJoinOnlyWhenNew) {
  MachineTable table;
  Add(table, Machine("P", "D", "PC1"));
  const std::vector<FoundMachine> found{
      {"10.0.0.1", "PC1"}, {"10.0.0.2", "PC2"}, {"10.0.0.3", "PC2"}, {"10.0.0.4", "PC3"}};
  const auto guard = table.Guard();
  const std::vector<std::int32_t> ids = AppendFoundMachines(table, "P", "D", found, 46000);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(table.Find(ids[0])->machine, "PC2");
  EXPECT_EQ(table.Find(ids[1])->machine, "PC3");
  EXPECT_EQ(table.Find(ids[1])->flags, kContentManualEntry);
}

}  // namespace
}  // namespace lw::discovery
