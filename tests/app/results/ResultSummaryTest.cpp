/*
 * Drives RunOutcomes, which records each finished machine, whether it was abandoned and what its
 * action changed. Together with the failed-computers table, it yields outcome counts, machine sets
 * per outcome, captions and a grid. The failed table is read at each call, so editing it changes
 * the counts that follow. In these tests Succeeded comes first, then failure reasons, then
 * unfinished machines, then change rows.
 */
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

  // XP01, recorded twice, and XP02 are the successes, counted once each for 2. LOCK has failed
  // rows under both reasons and counts in each, giving Cannot Ping 3. Its repeated No Admin Rights
  // row counts once, so that reason is 2 together with GONE2. Only GONE, abandoned with no failed
  // row, is unfinished. The third member marks failures.
  EXPECT_EQ(outcomes.Counts(failed),
            (std::vector<OutcomeCount>{{"Succeeded", 2, false},
                                       {"Cannot Ping", 3, true},
                                       {"No Admin Rights", 2, true},
                                       {std::string(kUnfinishedOutcome), 1, true}}));
  // The sets hold the same machines the counts were made from, sorted by name.
  EXPECT_EQ(outcomes.MachinesWith("Cannot Ping", failed),
            (std::set<std::string>{"LOCK", "OFF1", "OFF2"}));
  EXPECT_EQ(outcomes.MachinesWith(kSucceededOutcome, failed),
            (std::set<std::string>{"XP01", "XP02"}));
  EXPECT_EQ(outcomes.MachinesWith(kUnfinishedOutcome, failed), (std::set<std::string>{"GONE"}));

  // Deleting a machine's failed rows makes it count as a success (an abandoned one as
  // unfinished).
  failed.EmptyTable();
  // With the failed rows gone, the five machines that were not abandoned succeed and both
  // abandoned ones count as unfinished.
  EXPECT_EQ(outcomes.Counts(failed),
            (std::vector<OutcomeCount>{{"Succeeded", 5, false},
                                       {std::string(kUnfinishedOutcome), 2, true}}));
  // The grid shows each count as text beside its outcome.
  const GridText grid = OutcomeGrid(outcomes.Counts(failed));
  EXPECT_EQ(grid.headers, (std::vector<std::string>{"Outcome", "Machines"}));
  EXPECT_EQ(grid.rows[0], (std::vector<std::string>{"Succeeded", "5"}));
}

// The machines are counted by what the action did to their links beside their outcomes, and a
// cancelled run's machines that never started say so.
TEST(ResultSummaryTest, CountsChangesAndTheMachinesACancelLeft) {
  tables::Table failed(FailedComputersFields());
  AppendFailedComputer(failed, "Microsoft Windows Network", "CORP", "LATE1", kNotProcessedReason,
                       "CREATESHORTCUT");
  AppendFailedComputer(failed, "Microsoft Windows Network", "CORP", "LATE2", kNotProcessedReason,
                       "CREATESHORTCUT");
  AppendFailedComputer(failed, "Microsoft Windows Network", "CORP", "HIVE", "Hive unload failed",
                       "CREATESHORTCUT");
  RunOutcomes outcomes;
  // The third argument records what the action did to the machine's link.
  outcomes.MachineDone("NEW1", false, "changed");
  outcomes.MachineDone("NEW2", false, "changed");
  outcomes.MachineDone("SAME", false, "unchanged");
  outcomes.MachineDone("GONE", false, "absent");
  outcomes.MachineDone("HIVE", false, "changed");  // written, then failed after
  outcomes.MachineDone("LATE1", true);
  outcomes.MachineDone("LATE2", true);

  // Succeeded is 4 (NEW1, NEW2, SAME and GONE) because HIVE has a failed row. The change rows,
  // marked by the fourth member, still count HIVE, since a change is counted whatever the outcome.
  const std::vector<OutcomeCount> counts = outcomes.Counts(failed);
  EXPECT_EQ(counts, (std::vector<OutcomeCount>{{"Succeeded", 4, false},
                                               {std::string(kNotProcessedReason), 2, true},
                                               {"Hive unload failed", 1, true},
                                               {"Change: changed", 3, false, true},
                                               {"Change: unchanged", 1, false, true},
                                               {"Change: absent", 1, false, true}}));
  std::vector<std::string> captions;
  for (const OutcomeCount& count : counts)
    captions.push_back(OutcomeCaption(count));
  // The not-processed reason is captioned as a cancel, and a change row drops its "Change: "
  // prefix and starts with a capital.
  EXPECT_EQ(captions, (std::vector<std::string>{"Succeeded: 4", "Cancelled: 2 not processed",
                                                "Hive unload failed: 1", "Changed: 3",
                                                "Unchanged: 1", "Absent: 1"}));
  EXPECT_EQ(outcomes.MachinesWith("Change: changed", failed),
            (std::set<std::string>{"HIVE", "NEW1", "NEW2"}));
  EXPECT_EQ(outcomes.MachinesWith(kNotProcessedReason, failed),
            (std::set<std::string>{"LATE1", "LATE2"}));
  // In the grid the same reason reads "Cancelled (not processed)".
  EXPECT_EQ(OutcomeGrid(counts).rows[1][0], "Cancelled (not processed)");
  // A change text that no run here produced is captioned by the same rule.
  OutcomeCount dry{"Change: would change", 2, false, true};
  EXPECT_EQ(OutcomeCaption(dry), "Would change: 2");
}

}  // namespace
}  // namespace lw::app
