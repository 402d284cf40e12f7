/*
 * Counts a run's finished machines by outcome. RunOutcomes records each machine as it ends. On
 * each call, Counts and MachinesWith read the fail reasons fresh from the failed computers table
 * and join them to those records by machine name. A machine with at least one fail row is a
 * failure, and one without is succeeded or unfinished. OutcomeLabel, OutcomeCaption and
 * OutcomeGrid turn the counts into text.
 */
#include "app/results/ResultSummary.h"

#include <algorithm>
#include <map>

#include "app/results/RunTables.h"

namespace lw::app {
namespace {

/// Fail reasons by machine, in table order.
std::multimap<std::string, std::string> ReasonsByMachine(const tables::Table& failed) {
  // A multimap keeps equal keys in insertion order, so each machine's reasons stay in table order.
  std::multimap<std::string, std::string> reasons;
  const std::size_t machine = failed.FieldIndex(kMachineNameField);
  const std::size_t reason = failed.FieldIndex(kFailReasonField);
  for (std::size_t row = 0; row < failed.RecordCount(); ++row)
    reasons.emplace(failed.TextAt(row, machine), failed.TextAt(row, reason));
  return reasons;
}

constexpr std::string_view kChangeOrder[] = {"changed", "would change", "unchanged", "absent"};

}  // namespace

std::string OutcomeLabel(const OutcomeCount& count) {
  if (count.change) {
    std::string word = count.outcome.substr(kChangeOutcomePrefix.size());
    // Capitalizes the change word by ASCII offset: "Change: would change" gives "Would change".
    if (!word.empty()) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
  }
  if (count.outcome == kNotProcessedReason) return "Cancelled (not processed)";
  return count.outcome;
}

std::string OutcomeCaption(const OutcomeCount& count) {
  // The not-processed reason reads as a cancel count: 3 machines give "Cancelled: 3 not
  // processed".
  if (!count.change && count.outcome == kNotProcessedReason)
    return "Cancelled: " + std::to_string(count.machines) + " not processed";
  return OutcomeLabel(count) + ": " + std::to_string(count.machines);
}

void RunOutcomes::MachineDone(std::string_view machine, bool abandoned, std::string_view change) {
  done_.push_back({std::string(machine), abandoned, std::string(change)});
}

std::vector<OutcomeCount> RunOutcomes::Counts(const tables::Table& failedComputers) const {
  const std::multimap<std::string, std::string> reasons = ReasonsByMachine(failedComputers);
  int succeeded = 0;
  int unfinished = 0;
  std::vector<OutcomeCount> failures;
  std::set<std::string> seen;
  for (const Done& done : done_) {
    // Only a machine's first record decides whether it counts as succeeded or unfinished.
    if (!seen.insert(done.machine).second) continue;  // a machine queued twice counts once
    const auto [first, last] = reasons.equal_range(done.machine);
    if (first == last) {
      ++(done.abandoned ? unfinished : succeeded);
      continue;
    }
    std::set<std::string> counted;
    for (auto it = first; it != last; ++it) {
      // A reason repeated for one machine counts it once. If A fails with X, X and Y and B fails
      // with X, the counts are X: 2 and Y: 1.
      if (!counted.insert(it->second).second) continue;
      auto found = std::find_if(failures.begin(), failures.end(),
                                [&](const OutcomeCount& c) { return c.outcome == it->second; });
      if (found == failures.end())
        failures.push_back({it->second, 1, true});
      else
        ++found->machines;
    }
  }
  // stable_sort keeps ties in the order their reasons first appeared.
  std::stable_sort(
      failures.begin(), failures.end(),
      [](const OutcomeCount& a, const OutcomeCount& b) { return a.machines > b.machines; });
  std::vector<OutcomeCount> counts;
  if (succeeded > 0) counts.push_back({std::string(kSucceededOutcome), succeeded, false});
  counts.insert(counts.end(), failures.begin(), failures.end());
  if (unfinished > 0) counts.push_back({std::string(kUnfinishedOutcome), unfinished, true});
  // Change counts follow the fixed kChangeOrder, not the record order, and a change word outside
  // that list is not counted. The set counts a machine recorded twice only once.
  for (const std::string_view word : kChangeOrder) {
    std::set<std::string> machines;
    for (const Done& done : done_)
      if (done.change == word) machines.insert(done.machine);
    if (!machines.empty())
      counts.push_back({std::string(kChangeOutcomePrefix) + std::string(word),
                        static_cast<int>(machines.size()), false, true});
  }
  return counts;
}

std::set<std::string> RunOutcomes::MachinesWith(std::string_view outcome,
                                                const tables::Table& failedComputers) const {
  std::set<std::string> machines;
  if (outcome.starts_with(kChangeOutcomePrefix)) {
    const std::string_view word = outcome.substr(kChangeOutcomePrefix.size());
    for (const Done& done : done_)
      if (done.change == word) machines.insert(done.machine);
    return machines;
  }
  const std::multimap<std::string, std::string> reasons = ReasonsByMachine(failedComputers);
  for (const Done& done : done_) {
    const auto [first, last] = reasons.equal_range(done.machine);
    bool match = false;
    // A machine with no fail rows matches only Succeeded or Not finished, chosen by its abandoned
    // flag. A machine with fail rows matches any of its reasons.
    if (first == last) {
      match = outcome == (done.abandoned ? kUnfinishedOutcome : kSucceededOutcome);
    } else {
      match = std::any_of(first, last, [&](const auto& entry) { return entry.second == outcome; });
    }
    if (match) machines.insert(done.machine);
  }
  return machines;
}

GridText OutcomeGrid(const std::vector<OutcomeCount>& counts) {
  GridText grid;
  grid.headers = {"Outcome", "Machines"};
  for (const OutcomeCount& count : counts)
    grid.rows.push_back({OutcomeLabel(count), std::to_string(count.machines)});
  return grid;
}

}  // namespace lw::app
