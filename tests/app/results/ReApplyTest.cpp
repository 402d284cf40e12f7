/*
 * Checks ReApplyFailedComputers, which turns a failed-computers table back into a machine queue.
 * The action keyword of the first failed row picks the action to start again. Every failed row is
 * copied into the queue in order after its old rows are dropped, and the failed table keeps its
 * rows. The edge cases are an empty failed table and a table lacking the failed fields.
 */
#include "app/results/ReApply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/results/RunTables.h"

namespace lw::app {
namespace {

constexpr const char* kProvider = "Microsoft Windows Network";

// Joins columns 1 to 3 of each queue row, ProviderName, DomainName and MachineName, skipping the
// ID in column 0.
std::vector<std::string> QueueRows(const tables::Table& queue) {
  std::vector<std::string> rows;
  for (std::size_t row = 0; row < queue.RecordCount(); ++row) {
    rows.push_back(std::get<std::string>(queue.ValueAt(row, 1)) + "|" +
                   std::get<std::string>(queue.ValueAt(row, 2)) + "|" +
                   std::get<std::string>(queue.ValueAt(row, 3)));
  }
  return rows;
}

TEST(ReApply, FirstRowDecidesTheActionAndEveryRowIsRequeuedInOrder) {
  // Only an exact upper-case keyword in the first row maps to an action. A lower-case or empty one
  // gives None, yet the rows are still queued and the keyword is returned as found.
  const struct {
    std::vector<std::string> actions;
    ReApplyAction expected;
  } cases[] = {
      {{"REMOVESHORTCUT", "CREATESHORTCUT", "CREATESHORTCUT"}, ReApplyAction::RemoveShortcut},
      {{"CREATESHORTCUT", "REMOVESHORTCUT"}, ReApplyAction::CreateShortcut},
      {{"FETCHVARIABLES"}, ReApplyAction::FetchVariables},
      {{"createshortcut", "CREATESHORTCUT"}, ReApplyAction::None},
      {{"", "CREATESHORTCUT"}, ReApplyAction::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.actions.front());
    tables::Table failed(FailedComputersFields());
    std::vector<std::string> expectedRows;
    for (std::size_t i = 0; i < c.actions.size(); ++i) {
      // The same machine twice: Re-Apply does not look for duplicates.
      const std::string machine = i == 2 ? "PC-0" : "PC-" + std::to_string(i);
      AppendFailedComputer(failed, kProvider, "DOM" + std::to_string(i), machine, "reason",
                           c.actions[i]);
      expectedRows.push_back(std::string(kProvider) + "|DOM" + std::to_string(i) + "|" + machine);
    }
    // The cursor is put on the first row before the call and must be there again afterwards.
    failed.First();
    tables::Table queue(MachineQueueFields());
    // Two stale rows that must not survive into the result.
    AppendQueueRow(queue, kProvider, "OLD", "STALE-1");
    AppendQueueRow(queue, kProvider, "OLD", "STALE-2");

    const ReApplyResult result = ReApplyFailedComputers(failed, queue);

    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.keyword, c.actions.front());
    EXPECT_EQ(result.action, c.expected);
    EXPECT_EQ(QueueRows(queue), expectedRows);
    EXPECT_EQ(failed.RecordCount(), c.actions.size());
    EXPECT_EQ(failed.RecNo(), 0);
  }
}

TEST(ReApply, EmptyFailedTableEmptiesTheQueueAndStartsNothing) {
  tables::Table failed(FailedComputersFields());
  tables::Table queue(MachineQueueFields());
  AppendQueueRow(queue, kProvider, "OLD", "STALE");
  const ReApplyResult result = ReApplyFailedComputers(failed, queue);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(result.keyword, "");
  EXPECT_EQ(result.action, ReApplyAction::None);
  // With no failed rows the old queue rows are still removed, and the call counts as ok with an
  // empty keyword.
  EXPECT_TRUE(queue.IsEmpty());
}

TEST(ReApply, TableWithoutTheFieldsFailsWithTheText) {
  tables::Table notFailed(MachineQueueFields());  // has no Action field
  AppendQueueRow(notFailed, kProvider, "D", "M");
  tables::Table queue(MachineQueueFields());
  const ReApplyResult result = ReApplyFailedComputers(notFailed, queue);
  EXPECT_FALSE(result.ok());
  // A table of the queue layout has no Action field, so the call fails with this fixed text and
  // starts no action.
  EXPECT_EQ(result.error, "Failed to assign failed computers to machine queue!");
  EXPECT_EQ(result.action, ReApplyAction::None);
}

}  // namespace
}  // namespace lw::app
