#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "tables/Table.h"

namespace lw::app {

inline constexpr std::string_view kReApplyErrorText =
    "Failed to assign failed computers to machine queue!";

/// The action a re-apply starts, decided by the first failed row.
enum class ReApplyAction {
  None,  // empty or unknown keyword: nothing starts, the queue keeps the requeued rows
  CreateShortcut,
  RemoveShortcut,
  FetchVariables,
};

ReApplyAction ActionForKeyword(std::string_view keyword);

struct ReApplyResult {
  ReApplyAction action = ReApplyAction::None;
  std::string keyword;  // the first failed row's Action, as stored
  std::string error;    // kReApplyErrorText when a step failed, else empty
  bool ok() const { return error.empty(); }
};

/// Refills the machine queue from the failed computers: empties the queue, takes the Action of
/// the first failed row for all of them, and appends one queue row (provider, domain, machine)
/// per failed row in table order, without a duplicate check. The failed table and its cursor are
/// left as they are; a run empties that table when it starts. Starting the action is the
/// caller's part.
ReApplyResult ReApplyFailedComputers(const tables::Table& failed, tables::Table& queue);

/// The question asked before a re-apply replaces a queue that holds `queued` rows with
/// `failed` failed computers; it says where the run about to start keeps the last results.
std::string ReApplyQuestion(std::size_t queued, std::size_t failed,
                            const std::filesystem::path& keptIn);

}  // namespace lw::app
