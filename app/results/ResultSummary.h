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
inline constexpr std::string_view kUnfinishedOutcome = "Not finished (hard cancel)";

struct OutcomeCount {
  std::string outcome;  // kSucceededOutcome, a fail reason, or kUnfinishedOutcome
  int machines = 0;
  bool failure = false;
  bool operator==(const OutcomeCount&) const = default;
};

/// The machines a run has taken to their end, and how each ended. The failure reasons are read
/// from the failed computers table when asked, so the counts follow its edits.
class RunOutcomes {
 public:
  void Clear() { done_.clear(); }
  /// `abandoned`: reported done by a hard cancel before its pipeline ended.
  void MachineDone(std::string_view machine, bool abandoned);
  bool empty() const { return done_.empty(); }

  /// Succeeded first, then each reason by falling count (ties in order of first appearance), then
  /// the unfinished machines; outcomes with no machine are left out. A machine with failures of
  /// several reasons counts once under each; a machine that failed is never a success.
  std::vector<OutcomeCount> Counts(const tables::Table& failedComputers) const;
  /// The machine names (as in the detailed results) with `outcome`.
  std::set<std::string> MachinesWith(std::string_view outcome,
                                     const tables::Table& failedComputers) const;

 private:
  struct Done {
    std::string machine;
    bool abandoned = false;
  };
  std::vector<Done> done_;
};

/// "Outcome" / "Machines" rows of the counts, for exports and printing.
GridText OutcomeGrid(const std::vector<OutcomeCount>& counts);

}  // namespace lw::app
