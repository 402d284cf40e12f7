/*
 * Refills the machine queue from the failed computers table and picks the action to rerun from the
 * first failed row's keyword. Also builds the confirmation question shown before that.
 */
#include "app/results/ReApply.h"

#include "app/results/PreviousRun.h"
#include "app/results/RunTables.h"

namespace lw::app {

ReApplyAction ActionForKeyword(std::string_view keyword) {
  if (keyword == kCreateShortcutKeyword) return ReApplyAction::CreateShortcut;
  if (keyword == kRemoveShortcutKeyword) return ReApplyAction::RemoveShortcut;
  if (keyword == kFetchVariablesKeyword) return ReApplyAction::FetchVariables;
  return ReApplyAction::None;
}

ReApplyResult ReApplyFailedComputers(const tables::Table& failed, tables::Table& queue) {
  ReApplyResult result;
  try {
    // Any TableError from these lookups or from the row appends lands in the catch below, which
    // clears the action and sets the error text. The queue may then be left emptied or partly
    // refilled.
    const std::size_t provider = failed.FieldIndex(kProviderNameField);
    const std::size_t domain = failed.FieldIndex(kDomainNameField);
    const std::size_t machine = failed.FieldIndex(kMachineNameField);
    const std::size_t action = failed.FieldIndex(kActionField);

    // Observers of the queue get one reset for the whole refill, not one per row.
    tables::ControlsDisabled quiet(queue);
    queue.EmptyTable();
    // An empty failed table reads as an empty keyword, which starts nothing.
    if (!failed.IsEmpty()) result.keyword = failed.TextAt(0, action);
    for (std::size_t row = 0; row < failed.RecordCount(); ++row) {
      AppendQueueRow(queue, failed.TextAt(row, provider), failed.TextAt(row, domain),
                     failed.TextAt(row, machine));
    }
    // The keyword is mapped only after every row is appended, so an unknown keyword still leaves
    // the queue refilled.
    result.action = ActionForKeyword(result.keyword);
  } catch (const tables::TableError&) {
    result.action = ReApplyAction::None;
    result.error = kReApplyErrorText;
  }
  return result;
}

std::string ReApplyQuestion(std::size_t queued, std::size_t failed,
                            const std::filesystem::path& keptIn) {
  // Adds an s unless n is 1: 1 gives "1 machine", and 3 gives "3 failed computers".
  const auto count = [](std::size_t n, std::string_view what) {
    return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
  };
  // Each \r\r puts an empty line between the three parts of the question.
  return "Re-Apply replaces the " + count(queued, "machine") + " of the machine queue with the " +
         count(failed, "failed computer") +
         ".\r\rThe results of the last run stay loadable: " + "the run saves them to \"" +
         std::string(kPreviousResultsFile) + "\" and \"" + std::string(kPreviousFailedFile) +
         "\" in " + keptIn.string() + " before it starts.\r\rContinue?";
}

}  // namespace lw::app
