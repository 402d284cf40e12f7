#pragma once

#include <QString>
#include <cstddef>
#include <string_view>
#include <vector>

#include "tables/Table.h"

// What the grids' pop-up commands do to their tables, the same for every grid.
namespace lw::app::ui {

/// Deletes the table rows given (found again by bookmark, so the order does not matter) and goes
/// to the last row; the observers get one notice.
void DeleteTableRows(tables::Table& table, const std::vector<std::size_t>& rows);
/// Reads `file` into the table with the wait cursor; a file that cannot be read, or is not of
/// `kind` (a file of another table), is shown and leaves the table as it was.
void ReadTableFile(tables::Table& table, const QString& file, tables::LoadMode mode,
                   std::string_view kind);
/// Writes the table to `file` (with `suffix` added when the name has none); a failure is shown.
void WriteTableFile(const tables::Table& table, QString file, const QString& suffix);

}  // namespace lw::app::ui
