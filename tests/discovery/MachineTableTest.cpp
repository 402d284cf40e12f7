/*
 * Tests the machine table and its helpers: the red-machine reason text, the fixed field order,
 * saving and loading a list file with and without merge, handling of bad files and bad names,
 * lookups by ID after deletes, and ChangeBatch, which groups changed IDs before posting them. Each
 * file test writes to its own temporary directory. Loaded records are compared field by field with
 * ExpectSameFields.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "discovery/machines/ChangeBatch.h"
#include "discovery/machines/MachineTable.h"
#include "discovery/machines/RedReason.h"
#include "tables/Table.h"
#include "tests/discovery/MachineRecords.h"
#include "tests/support/TestSupport.h"

namespace lw::discovery {
namespace {

using test::Add;
using test::Machine;

// Every field holds a distinct non-default value, so a save and load that dropped or mixed up a
// field would show up in ExpectSameFields.
MachineRecord FullRecord() {
  MachineRecord r = Machine("Microsoft Windows Network", "CORP", "PC01", 0x7FFFF);
  r.description = "Reception";
  r.ipAddress = "10.0.0.1";
  r.timeOfDay = 46000.5;
  r.productId = "55274-640";
  r.osVersion = "5.1";
  r.servicePack = "Service Pack 2";
  r.installDate = 38000.25;
  r.buildNumber = 2600;
  r.osType = "Professional";
  r.biosSerialNumber = "SN123";
  r.monitorType = "Plug and Play Monitor";
  r.physicalMemory = 523760;
  r.macAddress = "00:0C:29:AA:BB:CC";
  r.computerSystemProductName = "OptiPlex GX270";
  r.processor = "Intel Pentium 4 2.80 GHz";
  r.currentUsers = "CORP\\ann";
  r.scanDate = 46000;
  r.installedApps = "Office\r\nReader\r\n";
  r.lastUpdateDateTime = 46000.75;
  r.redReason = "Remote registry not reached (error 53: The network path was not found.)";
  return r;
}

// Compares every field except id; the tests check IDs separately through Find.
void ExpectSameFields(const MachineRecord& a, const MachineRecord& b) {
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.provider, b.provider);
  EXPECT_EQ(a.domain, b.domain);
  EXPECT_EQ(a.machine, b.machine);
  EXPECT_EQ(a.description, b.description);
  EXPECT_EQ(a.ipAddress, b.ipAddress);
  EXPECT_EQ(a.timeOfDay, b.timeOfDay);
  EXPECT_EQ(a.productId, b.productId);
  EXPECT_EQ(a.osVersion, b.osVersion);
  EXPECT_EQ(a.servicePack, b.servicePack);
  EXPECT_EQ(a.installDate, b.installDate);
  EXPECT_EQ(a.buildNumber, b.buildNumber);
  EXPECT_EQ(a.osType, b.osType);
  EXPECT_EQ(a.biosSerialNumber, b.biosSerialNumber);
  EXPECT_EQ(a.monitorType, b.monitorType);
  EXPECT_EQ(a.physicalMemory, b.physicalMemory);
  EXPECT_EQ(a.macAddress, b.macAddress);
  EXPECT_EQ(a.computerSystemProductName, b.computerSystemProductName);
  EXPECT_EQ(a.processor, b.processor);
  EXPECT_EQ(a.currentUsers, b.currentUsers);
  EXPECT_EQ(a.scanDate, b.scanDate);
  EXPECT_EQ(a.installedApps, b.installedApps);
  EXPECT_EQ(a.lastUpdateDateTime, b.lastUpdateDateTime);
  EXPECT_EQ(a.redReason, b.redReason);
}

// A stored reason is shown as it is. With none stored, a machine entered by hand and never scanned
// gets the not-scanned message, and a red machine from a file without reasons gets a generic one.
// The reachable case expects an empty reason.
TEST(MachineTableTest, ARedMachineAlwaysHasAReason) {
  const struct {
    const char* name;
    std::uint32_t flags;
    std::optional<double> scanDate;
    std::string stored;
    std::string shown;
  } cases[] = {
      {"reachable", 0x5, 46000, "", ""},
      {"a reason of its scan", 0x80005, 46000, "Remote registry not reached (error 53: x)",
       "Remote registry not reached (error 53: x)"},
      {"typed in, never scanned", kContentManualEntry, std::nullopt, "",
       "Not scanned yet: scan it to check that its remote registry answers."},
      {"from a file without reasons", 0x80005, 46000, "",
       "Remote registry not reached at its last scan."},
  };
  for (const auto& c : cases) {
    MachineRecord r = Machine("Microsoft Windows Network", "CORP", "PC01", c.flags);
    r.scanDate = c.scanDate;
    r.redReason = c.stored;
    EXPECT_EQ(RedMachineReason(r), c.shown) << c.name;
  }
}

TEST(MachineTableTest, FieldsKeepTheirStoredOrder) {
  const auto& fields = MachineDataFields();
  ASSERT_EQ(fields.size(), 26u);
  EXPECT_EQ(fields[kFieldId].name, "ID");
  EXPECT_EQ(fields[kFieldProviderName].name, "ProviderName");
  EXPECT_EQ(fields[kFieldMachineName].name, "MachineName");
  EXPECT_EQ(fields[kFieldDescription].name, "Description");
  EXPECT_EQ(fields[kFieldInstalledApps].name, "InstalledApps");
  EXPECT_EQ(fields[kFieldLastUpdateDateTime].name, "LastUpdateDateTime");
  EXPECT_EQ(fields[kFieldRedReason].name, "RedReason");  // last: older files simply lack it
  EXPECT_TRUE(IsHiddenMachineField(kFieldRedReason));
  // The name fields sit next to each other, so a domain or machine field can be reached as the
  // provider's index plus one or two.
  EXPECT_EQ(kFieldDomainName, kFieldProviderName + 1);
  EXPECT_EQ(kFieldMachineName, kFieldProviderName + 2);
}

// The second record was entered by hand with no scan date, which must come back empty rather than
// as a zero date. The load keeps IDs 1 and 2.
TEST(MachineTableTest, SaveAndLoadKeepEveryFieldOfEveryRecord) {
  lw::test::TempDir dir;
  MachineTable table;
  const MachineRecord full = FullRecord();
  Add(table, full);
  Add(table, Machine("Microsoft Windows Network", "CORP", "PC02", kContentManualEntry));
  table.Save(dir.path() / "Machines.nml");

  MachineTable loaded;
  loaded.Load(dir.path() / "Machines.nml", false);
  ASSERT_EQ(loaded.Count(), 2u);
  ExpectSameFields(loaded.ReadRow(0), full);
  EXPECT_EQ(loaded.ReadRow(1).flags, kContentManualEntry);
  EXPECT_FALSE(loaded.ReadRow(1).scanDate.has_value());
  // IDs come back as they were and find their records.
  EXPECT_EQ(loaded.Find(1)->machine, "PC01");
  EXPECT_EQ(loaded.Find(2)->machine, "PC02");
}

// Opening the two-record file and then merging it twice gives six rows. Merged records get new
// IDs, which are checked for uniqueness by sorting them and looking for equal neighbours.
TEST(MachineTableTest, MergingTheSameFileTwiceDoublesItWithFreshIds) {
  lw::test::TempDir dir;
  MachineTable source;
  Add(source, Machine("P", "D", "A"));
  Add(source, Machine("P", "D", "B"));
  source.Save(dir.path() / "m.nml");

  MachineTable table;
  table.Load(dir.path() / "m.nml", false);
  table.Load(dir.path() / "m.nml", true);
  table.Load(dir.path() / "m.nml", true);
  ASSERT_EQ(table.Count(), 6u);
  std::vector<std::int32_t> ids = table.Ids();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "IDs must stay unique";
  for (const std::int32_t id : ids)
    EXPECT_TRUE(table.Find(id).has_value());
  // Without merge the file replaces what was there.
  table.Load(dir.path() / "m.nml", false);
  EXPECT_EQ(table.Count(), 2u);
}

// Leading and trailing blanks in a stored name are removed at load.
TEST(MachineTableTest, NamesFromAFileAreTrimmed) {
  lw::test::TempDir dir;
  MachineTable source;
  Add(source, Machine("P", "D", "  PC01 "));
  source.Save(dir.path() / "m.nml");
  MachineTable table;
  table.Load(dir.path() / "m.nml", false);
  EXPECT_EQ(table.ReadRow(0).machine, "PC01");
}

// Four bad inputs are each tried as an open and as a merge on top of a good one-record table. The
// load must throw a MachineFileError whose text contains the expected part, and the table must
// still hold PC01 under ID 1.
TEST(MachineTableTest, ABadFileLeavesTheTableAsItWas) {
  lw::test::TempDir dir;
  MachineTable good;
  Add(good, Machine("P", "D", "PC01"));
  good.Save(dir.path() / "good.nml");

  // A machine queue has the name fields but is no machine list.
  tables::Table queue({{"ID", tables::FieldType::AutoInc, 0},
                       {"ProviderName", tables::FieldType::String, 60},
                       {"DomainName", tables::FieldType::String, 60},
                       {"MachineName", tables::FieldType::String, 60}});
  queue.Append();
  queue.FieldAt(3).SetAsString("PC09");
  queue.SaveToFile(dir.path() / "queue.mdf");

  std::vector<std::uint8_t> bytes = lw::test::ReadBytes(dir.path() / "good.nml");
  // Cutting the last seven bytes leaves a file that ends partway through its data.
  bytes.resize(bytes.size() - 7);
  lw::test::WriteBytes(dir.path() / "truncated.nml", bytes);
  lw::test::WriteText(dir.path() / "text.nml", "PC01,PC02\n");

  struct Case {
    const char* file;
    const char* message;
  };
  // The queue file has no DataContentFlag field. The truncated and missing files are recognised
  // only by their file name in the message.
  const Case cases[] = {{"queue.mdf", "record 0: it has no DataContentFlag"},
                        {"truncated.nml", "truncated.nml"},
                        {"text.nml", "not a Linkwright table file"},
                        {"missing.nml", "missing.nml"}};
  for (const bool merge : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + (merge ? " merged" : " opened"));
      MachineTable table;
      table.Load(dir.path() / "good.nml", false);
      try {
        table.Load(dir.path() / c.file, merge);
        ADD_FAILURE() << "loaded";
      } catch (const MachineFileError& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      }
      ASSERT_EQ(table.Count(), 1u);
      EXPECT_EQ(table.Find(1)->machine, "PC01");
    }
  }
}

// Records 1 and 3 (counted from 0) are refused, one for path characters and one for length, while
// " PC03 " is trimmed and accepted. The load result counts the refusals and lists each one in its
// notice. When merging, the table's own OLD01 stays first.
TEST(MachineTableTest, RecordsWithBadNamesAreLeftOutAndTheOthersLoad) {
  lw::test::TempDir dir;
  MachineTable file;
  Add(file, Machine("P", "D", "PC01"));
  Add(file, Machine("P", "D", "..\\..\\X"));
  Add(file, Machine("P", "D", "PC02"));
  Add(file, Machine("P", "D", "A-NAME-FAR-TOO-LONG"));
  Add(file, Machine("P", "D", " PC03 "));
  file.Save(dir.path() / "mixed.nml");

  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merged" : "opened");
    MachineTable table;
    Add(table, Machine("P", "D", "OLD01"));
    const MachineFileLoad load = table.Load(dir.path() / "mixed.nml", merge);
    EXPECT_EQ(load.refused, 2u);
    EXPECT_NE(load.notice.find("2 machine(s) of " + (dir.path() / "mixed.nml").string() +
                               " were refused and left out"),
              std::string::npos)
        << load.notice;
    EXPECT_NE(load.notice.find("record 1: \"..\\..\\X\" is not a machine name"), std::string::npos)
        << load.notice;
    EXPECT_NE(load.notice.find("record 3: "), std::string::npos) << load.notice;
    std::vector<std::string> names;
    for (std::size_t row = 0; row < table.Count(); ++row)
      names.push_back(table.ReadRow(row).machine);
    std::vector<std::string> expected = {"PC01", "PC02", "PC03"};
    if (merge) expected.insert(expected.begin(), "OLD01");
    EXPECT_EQ(names, expected);
    // Every row is found by its ID.
    for (const std::int32_t id : table.Ids())
      EXPECT_TRUE(table.Find(id).has_value()) << id;
  }
  // Saving after a load writes only the accepted records, so loading that file again gives an
  // empty notice.
  MachineTable clean;
  EXPECT_EQ(clean.Load(dir.path() / "mixed.nml", false).refused, 2u);
  clean.Save(dir.path() / "clean.nml");
  EXPECT_EQ(clean.Load(dir.path() / "clean.nml", false).notice, "");
}

// Fifty records are added and every even one is deleted. A second delete of the same ID returns
// false, the odd records are still found, and Update succeeds only for an ID still in the table.
TEST(MachineTableTest, RecordsAreFoundByIdAfterDeletesAroundThem) {
  MachineTable table;
  std::vector<std::int32_t> ids;
  for (int i = 0; i < 50; ++i)
    ids.push_back(Add(table, Machine("P", "D", "PC" + std::to_string(i))));
  // One guard covers every Delete, Find and Update until the test ends. All records were added
  // before it is taken, since Add takes the guard itself.
  const auto guard = table.Guard();
  for (int i = 0; i < 50; i += 2)
    EXPECT_TRUE(table.Delete(ids[static_cast<std::size_t>(i)]));
  EXPECT_FALSE(table.Delete(ids[0]));
  for (int i = 1; i < 50; i += 2)
    EXPECT_EQ(table.Find(ids[static_cast<std::size_t>(i)])->machine, "PC" + std::to_string(i));
  MachineRecord changed = *table.Find(ids[1]);
  changed.description = "changed";
  EXPECT_TRUE(table.Update(changed));
  EXPECT_EQ(table.Find(ids[1])->description, "changed");
  changed.id = ids[0];
  EXPECT_FALSE(table.Update(changed));
}

}  // namespace
}  // namespace lw::discovery

namespace lw::discovery {
namespace {

// With a batch size of 256 and a one-hour wait, 10000 IDs make 39 full batches (9984 IDs) posted
// as they fill, plus a last batch of 16 posted by Flush, 40 in all. The second Flush has nothing
// to post.
TEST(ChangeBatchTest, LoadersPostIdsInBatches) {
  std::vector<std::vector<std::int32_t>> posted;
  ChangeBatch batch([&](std::vector<std::int32_t> ids) { posted.push_back(std::move(ids)); }, 256,
                    std::chrono::hours(1));
  for (std::int32_t id = 1; id <= 10000; ++id)
    batch.Add(id);
  batch.Flush();
  batch.Flush();  // nothing pending: nothing posted
  ASSERT_EQ(posted.size(), 40u);
  EXPECT_EQ(batch.BatchesPosted(), 40u);
  EXPECT_EQ(posted.front().front(), 1);
  EXPECT_EQ(posted.back().back(), 10000);
  std::size_t total = 0;
  for (const auto& ids : posted)
    total += ids.size();
  EXPECT_EQ(total, 10000u);

  // A slow loader's IDs do not wait for a full batch.
  posted.clear();
  // A zero wait lets Add post at once, so the single ID 7 goes out as a batch of one.
  ChangeBatch slow([&](std::vector<std::int32_t> ids) { posted.push_back(std::move(ids)); }, 256,
                   std::chrono::milliseconds(0));
  slow.Add(7);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], std::vector<std::int32_t>{7});
}

}  // namespace
}  // namespace lw::discovery
