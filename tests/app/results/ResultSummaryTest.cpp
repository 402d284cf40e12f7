#include "app/results/ResultSummary.h"

#include <gtest/gtest.h>

#include "app/results/RunTables.h"

namespace lw::app {
namespace {

TEST(ResultSummaryTest, CountsEachMachineOnceByOutcomeAndFollowsTheFailedTable) {
  tables::Table failed(FailedComputersFields());
  const auto fail = [&failed](const char* machine, const char* reason) {
    AppendFailedComputer(failed, "Microsoft Windows Network", "CORP", machine, reason,
                         "CREATESHORTCUT");
  };
  fail("OFF1", "Cannot Ping");
  fail("OFF2", "Cannot Ping");
  fail("LOCK", "No Admin Rights");
  fail("LOCK", "Cannot Ping");  // a second reason of the same machine
  fail("LOCK", "No Admin Rights");
  RunOutcomes outcomes;
  for (const char* machine : {"XP01", "OFF1", "LOCK", "OFF2", "XP02", "XP01"})
    outcomes.MachineDone(machine, false);
  outcomes.MachineDone("GONE", true);   // abandoned by a hard cancel
  outcomes.MachineDone("GONE2", true);  // abandoned after a failure it had reported
  fail("GONE2", "No Admin Rights");

  EXPECT_EQ(outcomes.Counts(failed),
            (std::vector<OutcomeCount>{{"Succeeded", 2, false},
                                       {"Cannot Ping", 3, true},
                                       {"No Admin Rights", 2, true},
                                       {std::string(kUnfinishedOutcome), 1, true}}));
  EXPECT_EQ(outcomes.MachinesWith("Cannot Ping", failed),
            (std::set<std::string>{"LOCK", "OFF1", "OFF2"}));
  EXPECT_EQ(outcomes.MachinesWith(kSucceededOutcome, failed),
            (std::set<std::string>{"XP01", "XP02"}));
  EXPECT_EQ(outcomes.MachinesWith(kUnfinishedOutcome, failed), (std::set<std::string>{"GONE"}));

  // Deleting a machine's failed rows makes it count as a success (an abandoned one as
  // unfinished).
  failed.EmptyTable();
  EXPECT_EQ(outcomes.Counts(failed),
            (std::vector<OutcomeCount>{{"Succeeded", 5, false},
                                       {std::string(kUnfinishedOutcome), 2, true}}));
  const GridText grid = OutcomeGrid(outcomes.Counts(failed));
  EXPECT_EQ(grid.headers, (std::vector<std::string>{"Outcome", "Machines"}));
  EXPECT_EQ(grid.rows[0], (std::vector<std::string>{"Succeeded", "5"}));
}

}  // namespace
}  // namespace lw::app
