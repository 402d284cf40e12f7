/*
 * Tests TableFileKindProblem, which reports when a saved table lacks a field the target table
 * needs. It also tests LoadTableFileOfKind, which then throws TableStreamError before the target
 * changes. The message names the first field of the target layout that the file lacks. A file that
 * does not read as a table, or is missing, gets no problem from the check and is left for the load
 * to refuse.
 */
#include "app/results/TableFileKind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/results/RunTables.h"
#include "tests/support/TestSupport.h"

namespace lw::app {
namespace {

// The credentials file shares DomainName with the queue and nothing else it needs.
std::vector<tables::FieldDef> CredentialFields() {
  // Password is a memo field, unlike every field of the run tables.
  return {{"ID", tables::FieldType::AutoInc, 0},
          {"DomainName", tables::FieldType::String, 60},
          {"UserName", tables::FieldType::String, 60},
          {"Password", tables::FieldType::Memo, 0}};
}

TEST(TableFileKind, AFileOfAnotherKindIsRefusedBeforeAnythingChanges) {
  lw::test::TempDir temp;
  // Saves one row per layout, setting DomainName only where the layout has it.
  const auto save = [&](const std::string& name, std::vector<tables::FieldDef> fields) {
    tables::Table table(std::move(fields));
    table.Append();
    if (table.FindField("DomainName")) table.FieldByName("DomainName").SetAsString("CORP");
    const std::filesystem::path file = temp.path() / name;
    table.SaveToFile(file);
    return file;
  };
  const auto queueFile = save("queue.mdf", MachineQueueFields());
  const auto failedFile = save("failed.fcl", FailedComputersFields());
  const auto credentialsFile = save("AlternateCredentials.acr", CredentialFields());
  const auto resultsFile = save("results.sti", StatusQueueFields());

  struct Case {
    std::filesystem::path file;
    std::vector<tables::FieldDef> table;
    const char* missing;  // the field named, or null when the file is of the kind
  };
  // Each missing entry is the first field of the target layout, in order, that the file lacks. The
  // credentials and results files have no ProviderName. The queue file has everything up to
  // MachineName but not FailReason or Status.
  const Case cases[] = {
      {queueFile, MachineQueueFields(), nullptr},
      // A failed computers list holds every field of a queue: its machines can be queued.
      {failedFile, MachineQueueFields(), nullptr},
      {credentialsFile, MachineQueueFields(), "ProviderName"},
      {resultsFile, MachineQueueFields(), "ProviderName"},
      {queueFile, FailedComputersFields(), "FailReason"},
      {queueFile, StatusQueueFields(), "Status"},
  };
  for (const Case& c : cases) {
    tables::Table table(c.table);
    // A row already in the table shows whether a refused load changed it.
    table.Append();
    table.FieldByName("MachineName").SetAsString("XP01");
    const std::string problem = TableFileKindProblem(table, c.file, "a machine queue file");
    if (!c.missing) {
      EXPECT_EQ(problem, "") << c.file;
      EXPECT_NO_THROW(LoadTableFileOfKind(table, c.file, tables::LoadMode::Replace, "x"));
      continue;
    }
    EXPECT_EQ(problem, c.file.string() + " is not a machine queue file: it has no field " +
                           c.missing + "; nothing was loaded");
    // Append mode means a load that went ahead would add to the row instead of replacing it, yet
    // the table still holds only XP01.
    EXPECT_THROW(LoadTableFileOfKind(table, c.file, tables::LoadMode::Append, "x"),
                 tables::TableStreamError);
    ASSERT_EQ(table.RecordCount(), 1u) << c.file;
    EXPECT_EQ(table.TextAt(0, "MachineName"), "XP01");
  }
}

TEST(TableFileKind, AFileThatIsNoTableIsLeftToTheLoadToRefuse) {
  lw::test::TempDir temp;
  const std::filesystem::path text = temp.path() / "notes.mdf";
  lw::test::WriteText(text, "not a table");
  tables::Table queue(MachineQueueFields());
  // The check reports nothing for text that is no table and nothing for a missing file. The load
  // of the text then throws, and the queue stays empty.
  EXPECT_EQ(TableFileKindProblem(queue, text, "a machine queue file"), "");
  EXPECT_EQ(TableFileKindProblem(queue, temp.path() / "missing.mdf", "a machine queue file"), "");
  EXPECT_THROW(LoadTableFileOfKind(queue, text, tables::LoadMode::Replace, "x"),
               tables::TableStreamError);
  EXPECT_TRUE(queue.IsEmpty());
}

}  // namespace
}  // namespace lw::app
