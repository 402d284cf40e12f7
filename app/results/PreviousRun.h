#pragma once

#include <filesystem>
#include <string_view>

#include "tables/Table.h"

// The results of the last run, kept in files when the next run starts (which empties the
// tables), so a run started by mistake does not lose them.
namespace lw::app {

inline constexpr std::string_view kPreviousResultsFile = "Previous Results.sti";
inline constexpr std::string_view kPreviousFailedFile = "Previous Failed Computers.fcl";

/// Saves the detailed results and the failed computers into `folder` under the two names
/// above, each through a temporary file, when either table holds rows; two empty tables leave
/// the files of an earlier run alone. False when there was nothing to keep. Throws
/// tables::TableStreamError or tables::FileSaveError when a file cannot be written.
bool KeepPreviousRun(const std::filesystem::path& folder, const tables::Table& results,
                     const tables::Table& failed);

}  // namespace lw::app
