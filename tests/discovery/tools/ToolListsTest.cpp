#include <gtest/gtest.h>

#include "discovery/tools/BasicDataEdit.h"
#include "discovery/tools/ToolLists.h"

namespace lw::discovery::test {
namespace {

std::int32_t Add(MachineTable& table, std::string provider, std::string domain, std::string machine,
                 std::uint32_t flags, double written = 0) {
  MachineRecord r;
  r.provider = std::move(provider);
  r.domain = std::move(domain);
  r.machine = std::move(machine);
  r.flags = flags;
  if (written != 0) r.lastUpdateDateTime = written;
  return table.Append(r);
}

TEST(ToolListsTest, RedAndFetchedListsAreOrderedByProviderDomainAndName) {
  MachineTable table;
  const auto b = Add(table, "Net", "CORP", "XP02", kContentManualEntry, 100.5);
  const auto c = Add(table, "Net", "CORP", "XP01", kContentScanned, 99.0);
  const auto a = Add(table, "Net", "ALPHA", "ZED", kContentScanned | kContentDisconnected, 100.0);
  const auto d = Add(table, "Any", "ZULU", "M1", kContentScanned, 101.0);
  EXPECT_EQ(DisconnectedMachineIds(table), (std::vector<std::int32_t>{a, b}));
  EXPECT_EQ(FetchedMachineIds(table, 100.0), (std::vector<std::int32_t>{d, a, b}));
  EXPECT_TRUE(FetchedMachineIds(table, 102.0).empty());
  EXPECT_EQ(MachineNamesText(table, {c, 999, b}), "XP01\r\nXP02\r\n");
}

TEST(ToolListsTest, ProviderAndDomainChoicesAreDistinctIgnoringCase) {
  MachineTable table;
  Add(table, "Microsoft Windows Network", "CORP", "A", 1);
  const auto second = Add(table, "microsoft windows network", "corp", "B", 1);
  Add(table, "", "WORKGROUP", "C", 1);
  const auto noProvider = Add(table, "", "", "D", 1);

  ProviderDomainChoice choice = ProviderDomainChoices(table, second, "Microsoft Windows Network");
  EXPECT_EQ(choice.providers, (std::vector<std::string>{"Microsoft Windows Network"}));
  EXPECT_EQ(choice.domains, (std::vector<std::string>{"CORP", "WORKGROUP"}));
  EXPECT_EQ(choice.provider, "microsoft windows network");
  EXPECT_EQ(choice.domain, "corp");

  MachineTable empty;
  choice = ProviderDomainChoices(empty, std::nullopt, "Microsoft Windows Network");
  EXPECT_EQ(choice.providers, (std::vector<std::string>{"Microsoft Windows Network"}));
  EXPECT_EQ(choice.provider, "Microsoft Windows Network");
  EXPECT_EQ(choice.domain, "");
  choice = ProviderDomainChoices(table, noProvider, "Other Net");
  EXPECT_EQ(choice.provider, "Other Net");
  EXPECT_EQ(choice.providers.back(), "Other Net");
}

TEST(ToolListsTest, TheDateDialogAnswersWholeDaysBeforeToday) {
  const double today = 46000.75;
  EXPECT_EQ(DaysBefore(today - 30, today), 30);
  EXPECT_EQ(DaysBefore(46000.1, today), 0);
  EXPECT_EQ(DaysBefore(45999.9, today), 1);
}

TEST(BasicDataTest, OnlyFieldsHoldingAValueAreEditedAndABadValueWritesNothing) {
  MachineTable table;
  MachineRecord r;
  r.machine = "XP01";
  r.ipAddress = "10.0.0.1";
  r.installDate = 40000.0;
  r.buildNumber = 2600;
  r.installedApps = "Office\nZip";
  const std::int32_t id = table.Append(r);

  BasicData data = ReadBasicData(table, id);
  ASSERT_EQ(data.texts.size(), BasicDataEditors().size() + 1);
  EXPECT_EQ(data.texts[0], "10.0.0.1");
  EXPECT_TRUE(data.editable[0]);
  EXPECT_FALSE(data.editable[2]);  // Product ID is empty
  EXPECT_EQ(data.texts[5], "2009-07-06 00:00:00");
  EXPECT_TRUE(data.editable.back());

  BasicData edited = data;
  edited.texts[0] = "10.0.0.2";
  edited.texts[2] = "not editable";
  edited.texts[6] = "abc";  // Build Number
  EXPECT_NE(WriteBasicData(table, id, edited).find("Build Number"), std::string::npos);
  EXPECT_EQ(table.Find(id)->ipAddress, "10.0.0.1");

  edited.texts[6] = "3790";
  edited.texts[5] = "2010-01-02";
  edited.texts.back() = "Office";
  EXPECT_EQ(WriteBasicData(table, id, edited), "");
  const MachineRecord written = *table.Find(id);
  EXPECT_EQ(written.ipAddress, "10.0.0.2");
  EXPECT_EQ(written.productId, "");
  EXPECT_EQ(written.buildNumber, 3790);
  EXPECT_EQ(written.installDate, 40180.0);
  EXPECT_EQ(written.installedApps, "Office");
}

}  // namespace
}  // namespace lw::discovery::test
