#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/results/GridExport.h"
#include "tables/Table.h"

// A run's machines counted by outcome: succeeded, each failure reason, or left unfinished.
namespace lw::app {

inline constexpr std::string_view kSucceededOutcome = "Succeeded";
inline constexpr std::string_view kUnfinishedOutcome = "Not finished";
/// The outcomes that count machines by what the action did to their link are named this
/// followed by the change word ("Change: absent").
inline constexpr std::string_view kChangeOutcomePrefix = "Change: ";

struct OutcomeCount {
  /// kSucceededOutcome, a fail reason, kUnfinishedOutcome, or kChangeOutcomePrefix + a change.
  std::string outcome;
  int machines = 0;
  bool failure = false;
  bool change = false;  // a count of the change, beside the outcomes
  bool operator==(const OutcomeCount&) const = default;
};

/// How a count is named for the user: "Succeeded", a fail reason, "Changed", "Would change",
/// "Unchanged", "Absent", "Cancelled (not processed)".
std::string OutcomeLabel(const OutcomeCount& count);
/// The summary's text of a count: "Succeeded: 7", "Absent: 2", "Cancelled: 3 not processed".
std::string OutcomeCaption(const OutcomeCount& count);

/// The machines a run has taken to their end, and how each ended. The failure reasons are read
/// from the failed computers table when asked, so the counts follow its edits.
class RunOutcomes {
 public:
  void Clear() { done_.clear(); }
  /// `abandoned`: reported done by a hard cancel before its pipeline ended, or never started
  /// by a cancelled run. `change`: what the action did to its link (a change word), if known.
  void MachineDone(std::string_view machine, bool abandoned, std::string_view change = {});
  bool empty() const { return done_.empty(); }

  /// Succeeded first, then each reason by falling count (ties in order of first appearance), then
  /// the unfinished machines; outcomes with no machine are left out. A machine with failures of
  /// several reasons counts once under each; a machine that failed is never a success. Then the
  /// machines by change (changed, would change, unchanged, absent), each machine once.
  std::vector<OutcomeCount> Counts(const tables::Table& failedComputers) const;
  /// The machine names (as in the detailed results) with `outcome`.
  std::set<std::string> MachinesWith(std::string_view outcome,
                                     const tables::Table& failedComputers) const;

 private:
  struct Done {
    std::string machine;
    bool abandoned = false;
    std::string change;
  };
  std::vector<Done> done_;
};

/// "Outcome" / "Machines" rows of the counts, for exports and printing.
GridText OutcomeGrid(const std::vector<OutcomeCount>& counts);

}  // namespace lw::app
