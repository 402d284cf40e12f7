/*
 * Covers ExportTable, which writes a results table as a table stream, semicolon CSV or JSON, the
 * format chosen by ExportFormatFor from the file extension. It throws ResultExportError for an
 * unknown extension or a path it cannot write. The shared rows test quoting, line breaks,
 * non-ASCII text, empty strings and fields that were never set.
 */
#include "app/results/ResultExport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/results/RunTables.h"
#include "tests/support/TestSupport.h"

namespace lw::app {
namespace {

// Four rows: a plain one, one whose description holds a semicolon, quotes and UTF-8, one with an
// empty status and a CRLF inside, and one with only the machine name set.
void Fill(tables::Table& results) {
  AppendStatusRow(results, "PC-01", "Cannot Ping Machine under 3000ms", "Operation Aborted");
  AppendStatusRow(results, "PC-02", "Shortcut Created", "C:\\Users\\J\xC3\xBCrgen; \"Desktop\"");
  AppendStatusRow(results, "PC-03", "", "two\r\nlines");
  results.Append();  // fields never set stay null
  results.FieldByName(kMachineNameField).SetAsString("PC-04");
}

TEST(ResultExport, FormatFollowsTheExtension) {
  // The extension is matched without regard to case, and a missing or unlisted extension gives no
  // format.
  EXPECT_EQ(ExportFormatFor("a/results.sti"), ExportFormat::TableStream);
  EXPECT_EQ(ExportFormatFor("results.CSV"), ExportFormat::Csv);
  EXPECT_EQ(ExportFormatFor("results.Json"), ExportFormat::Json);
  EXPECT_EQ(ExportFormatFor("results.xls"), std::nullopt);
  EXPECT_EQ(ExportFormatFor("results"), std::nullopt);

  lw::test::TempDir dir;
  tables::Table results(StatusQueueFields());
  Fill(results);
  const auto file = dir.path() / "results.html";
  try {
    ExportTable(results, file);
    ADD_FAILURE() << "no error";
  } catch (const ResultExportError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot export to " + file.string() +
                                             ": unknown file type \".html\" (use .sti, .csv "
                                             "or .json)");
  }
  // The refused export creates no file, and a folder that does not exist also throws.
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_THROW(ExportTable(results, dir.path() / "none" / "r.csv"), ResultExportError);
}

TEST(ResultExport, ThreeFormats) {
  lw::test::TempDir dir;
  tables::Table results(StatusQueueFields());
  Fill(results);

  ExportTable(results, dir.path() / "r.csv");
  // The header holds the field names and lines end in CRLF. A field holding a semicolon, quote or
  // line break is wrapped in quotes with its own quotes doubled. Empty and unset fields both come
  // out empty.
  EXPECT_EQ(lw::test::ReadText(dir.path() / "r.csv"),
            "ID;MachineName;Status;Descriptions;Change;Path;WholeStatus\r\n"
            "1;PC-01;Cannot Ping Machine under 3000ms;Operation Aborted;;;\r\n"
            "2;PC-02;Shortcut Created;\"C:\\Users\\J\xC3\xBCrgen; \"\"Desktop\"\"\";;;\r\n"
            "3;PC-03;;\"two\r\nlines\";;;\r\n"
            "4;PC-04;;;;;\r\n");

  ExportTable(results, dir.path() / "r.json");
  const auto json = nlohmann::json::parse(lw::test::ReadText(dir.path() / "r.json"));
  // Unlike CSV, the JSON keeps the empty status of PC-03 as "" and the unset fields as null, and
  // writes ID as a number.
  EXPECT_EQ(json, nlohmann::json::parse(R"([
    {"ID": 1, "MachineName": "PC-01", "Status": "Cannot Ping Machine under 3000ms",
     "Descriptions": "Operation Aborted", "Change": null, "Path": null, "WholeStatus": null},
    {"ID": 2, "MachineName": "PC-02", "Status": "Shortcut Created",
     "Descriptions": "C:\\Users\\J\u00fcrgen; \"Desktop\"", "Change": null, "Path": null,
     "WholeStatus": null},
    {"ID": 3, "MachineName": "PC-03", "Status": "", "Descriptions": "two\r\nlines",
     "Change": null, "Path": null, "WholeStatus": null},
    {"ID": 4, "MachineName": "PC-04", "Status": null, "Descriptions": null, "Change": null,
     "Path": null, "WholeStatus": null}
  ])"));

  ExportTable(results, dir.path() / "r.sti");
  tables::Table loaded(StatusQueueFields());
  loaded.LoadFromFile(dir.path() / "r.sti", tables::LoadMode::Replace);
  ASSERT_EQ(loaded.RecordCount(), 4u);
  // Only the first four fields, the ones Fill sets, are compared; the table stream must give back
  // equal values, nulls included.
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t field = 0; field < 4; ++field) {
      EXPECT_EQ(loaded.ValueAt(row, field), results.ValueAt(row, field));
    }
  }
}

}  // namespace
}  // namespace lw::app
