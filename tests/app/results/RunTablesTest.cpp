/*
 * Checks the field layouts of the three run tables (the queue, the status results and the failed
 * computers) and the helpers that append to them. Texts longer than a field are cut to its size,
 * and a cut status is also kept whole. Files saved with the older layouts, which lack the change
 * columns, must load into the newer tables and the other way round.
 */
#include "app/results/RunTables.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace lw::app {
namespace {

TEST(RunTables, LongTextsAreCutToTheirFields) {
  tables::Table results(StatusQueueFields());
  // 116 characters is over the Status field's 80, and 700 is over the Descriptions field's 600.
  const std::string status(116, 'S');
  const std::string description(700, 'd');
  AppendStatusRow(results, "PC-01", status, description);
  EXPECT_EQ(results.FieldByName("Status").AsString(), status.substr(0, 80));
  EXPECT_EQ(results.FieldByName("Descriptions").AsString(), description.substr(0, 600));
  EXPECT_EQ(results.FieldByName("ID").AsInteger(), 1);
  // The cut status stays whole beside it; a status that fits is not written twice.
  EXPECT_EQ(results.FieldByName("WholeStatus").AsString(), status);
  AppendStatusRow(results, "PC-02", std::string(80, 's'), "fits");
  // At exactly 80 characters the status fits, so WholeStatus is left null.
  EXPECT_TRUE(results.FieldByName("WholeStatus").IsNull());

  tables::Table failed(FailedComputersFields());
  // 259 characters against a 255-character FailReason, and a 61-character name against 60.
  std::string reason(255, 'r');
  reason += "-cut";
  AppendFailedComputer(failed, "Microsoft Windows Network", "LAB", std::string(61, 'M'), reason,
                       "CREATESHORTCUT");
  EXPECT_EQ(failed.FieldByName("FailReason").AsString(), std::string(255, 'r'));
  EXPECT_EQ(failed.FieldByName("MachineName").AsString(), std::string(60, 'M'));
  EXPECT_EQ(failed.FieldByName("Action").AsString(), "CREATESHORTCUT");
}

TEST(RunTables, FieldLayouts) {
  // Prints each field as its name, its type as the enum's integer and its size, the size only for
  // strings. A changed type, size or order therefore shows in the string.
  const auto describe = [](const std::vector<tables::FieldDef>& defs) {
    std::string text;
    for (const auto& def : defs) {
      text += def.name + ":" + std::to_string(static_cast<int>(def.type)) + ":" +
              std::to_string(def.type == tables::FieldType::String ? def.size : 0) + " ";
    }
    return text;
  };
  EXPECT_EQ(describe(MachineQueueFields()),
            "ID:9:0 ProviderName:1:60 DomainName:1:60 MachineName:1:60 ");
  EXPECT_EQ(describe(StatusQueueFields()),
            "ID:9:0 MachineName:1:80 Status:1:80 Descriptions:1:600 Change:1:20 Path:1:600 "
            "WholeStatus:1:600 ");
  EXPECT_EQ(describe(FailedComputersFields()),
            "ID:9:0 ProviderName:1:60 DomainName:1:60 MachineName:1:60 FailReason:1:255 "
            "Action:1:50 Change:1:20 Path:1:600 ");
}

// Result files written before the change columns load with those columns empty, and files with
// them load into a table of the older layout (a program of that version reads the fields it
// knows).
TEST(RunTables, FilesOfEitherLayoutLoad) {
  const std::vector<tables::FieldDef> oldResults = {
      {"ID", tables::FieldType::AutoInc, 0},
      {"MachineName", tables::FieldType::String, 80},
      {"Status", tables::FieldType::String, 80},
      {"Descriptions", tables::FieldType::String, 600}};
  std::vector<tables::FieldDef> oldFailed = FailedComputersFields();
  // Keeping the first six fields drops Change and Path, the two columns at the end.
  oldFailed.resize(6);  // up to Action
  struct Case {
    std::vector<tables::FieldDef> older;
    std::vector<tables::FieldDef> newer;
    std::string_view kept;  // a field both layouts have
  };
  const Case cases[] = {{oldResults, StatusQueueFields(), kStatusField},
                        {oldFailed, FailedComputersFields(), kFailReasonField}};
  for (const Case& c : cases) {
    // Each case saves one row in the older layout and loads it into the newer one, where the
    // columns the file lacks read empty.
    tables::Table older(c.older);
    older.Append();
    older.FieldByName(kMachineNameField).SetAsString("XP01");
    older.FieldByName(c.kept).SetAsString("kept");
    std::stringstream oldFile;
    older.SaveToStream(oldFile);
    tables::Table newer(c.newer);
    newer.LoadFromStream(oldFile, tables::LoadMode::Replace);
    ASSERT_EQ(newer.RecordCount(), 1u);
    EXPECT_EQ(newer.TextAt(0, c.kept), "kept");
    EXPECT_EQ(newer.TextAt(0, kChangeField), "");

    // Row 0 is made current so that the values set below go into the loaded row.
    newer.MoveTo(0);
    newer.FieldByName(kChangeField).SetAsString("absent");
    newer.FieldByName(kPathField).SetAsString(R"(\\XP01\C$\x.lnk)");
    std::stringstream newFile;
    newer.SaveToStream(newFile);
    tables::Table reread(c.older);
    // Loading the newer file into the older layout keeps the shared field.
    reread.LoadFromStream(newFile, tables::LoadMode::Replace);
    ASSERT_EQ(reread.RecordCount(), 1u);
    EXPECT_EQ(reread.TextAt(0, c.kept), "kept");

    tables::Table copy(c.newer);
    // CopyRow appends row 0 of newer to copy, carrying the change column as well as the shared
    // field.
    CopyRow(newer, 0, copy);
    EXPECT_EQ(copy.TextAt(0, kChangeField), "absent");
    EXPECT_EQ(copy.TextAt(0, c.kept), "kept");
  }
}

}  // namespace
}  // namespace lw::app
