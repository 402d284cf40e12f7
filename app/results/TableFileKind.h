#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tables/Table.h"

// The table files of a run (queue, detailed results, failed computers) and the credentials file
// share one stream format and some field names. Loaded into the wrong table, a file of another
// kind would fill rows with only the fields the two share: a queue of domains without machines.
namespace lw::app {

inline constexpr std::string_view kMachineQueueKind = "a machine queue file";
inline constexpr std::string_view kStatusQueueKind = "a detailed results file";
inline constexpr std::string_view kFailedComputersKind = "a failed computers list";

/// "" when `file` holds every field of `table` but its auto-increment ID, i.e. is a file of the
/// table's kind; otherwise what the user is told: "<file> is not <kind>: it has no field X;
/// nothing was loaded". A file that is no table file at all is left to the load to refuse.
std::string TableFileKindProblem(const tables::Table& table, const std::filesystem::path& file,
                                 std::string_view kind);

/// Loads `file` into `table` when it is of the table's kind; otherwise throws TableStreamError
/// with TableFileKindProblem's text and changes nothing.
void LoadTableFileOfKind(tables::Table& table, const std::filesystem::path& file,
                         tables::LoadMode mode, std::string_view kind);

}  // namespace lw::app
