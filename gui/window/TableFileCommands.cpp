/*
 * Holds the table commands shared by the grids: deleting chosen rows, reading a table file of a
 * given kind and writing one. File failures are caught as std::exception and shown with ShowError,
 * so they never escape to the caller.
 */
#include "gui/window/TableFileCommands.h"

#include <QApplication>
#include <QFileInfo>
#include <exception>
#include <string>

#include "adminlib/MessageDialogs.h"
#include "app/results/TableFileKind.h"

namespace lw::app::ui {

// Row numbers become bookmarks before any delete, because each Delete shifts the rows after it;
// deleting rows 2 and 5 by number would remove the old row 6 second. Rows at or past RecordCount
// are skipped.
void DeleteTableRows(tables::Table& table, const std::vector<std::size_t>& rows) {
  std::vector<tables::Bookmark> marks;
  for (std::size_t row : rows)
    if (row < table.RecordCount()) marks.push_back(table.BookmarkAt(row));
  tables::ControlsDisabled quiet(table);
  for (const tables::Bookmark& mark : marks) {
    // A row given twice yields two bookmarks to one record; after the first delete the second is
    // no longer valid and is passed over.
    if (!table.BookmarkValid(mark)) continue;
    table.GotoBookmark(mark);
    table.Delete();
  }
  if (!table.IsEmpty()) table.Last();
}

void ReadTableFile(tables::Table& table, const QString& file, tables::LoadMode mode,
                   std::string_view kind) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::string error;
  try {
    // The table takes the records only once the whole file has been read.
    LoadTableFileOfKind(table, file.toStdString(), mode, kind);
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  // The cursor is restored before the error dialog, so the dialog does not appear under the wait
  // cursor.
  QApplication::restoreOverrideCursor();
  if (!error.empty()) adminlib::ShowError(error);
}

void WriteTableFile(const tables::Table& table, QString file, const QString& suffix) {
  // With suffix "csv", the name "report" becomes "report.csv", while "report.txt" is kept as it
  // is.
  if (QFileInfo(file).suffix().isEmpty()) file += QLatin1Char('.') + suffix;
  try {
    table.SaveToFile(file.toStdString());
  } catch (const std::exception& failure) {
    adminlib::ShowError(failure.what());
  }
}

}  // namespace lw::app::ui
