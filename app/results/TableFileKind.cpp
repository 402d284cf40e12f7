/*
 * Checks a table file's field names against the table's own fields before loading it, so a file of
 * another kind is refused with a message naming the first missing field instead of being
 * half-loaded. LoadTableFileOfKind runs this check and loads only when it passes.
 */
#include "app/results/TableFileKind.h"

#include <algorithm>
#include <vector>

#include "tables/FieldValue.h"
#include "tables/TableFileFields.h"
#include "tables/TableTypes.h"

namespace lw::app {

std::string TableFileKindProblem(const tables::Table& table, const std::filesystem::path& file,
                                 std::string_view kind) {
  std::vector<std::string> names;
  try {
    names = tables::ReadTableFileFieldNames(file);
  } catch (const tables::TableStreamError&) {
    // An unreadable header yields no problem here, so the load itself reports the error.
    return {};  // the load says what is wrong with it
  }
  for (const tables::FieldDef& field : table.FieldDefs()) {
    // The auto-increment ID is not required of the file.
    if (field.type == tables::FieldType::AutoInc) continue;
    const bool held = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      // Names match regardless of case.
      return tables::EqualsIgnoringCase(name, field.name);
    });
    if (!held) {
      return file.string() + " is not " + std::string(kind) + ": it has no field " + field.name +
             "; nothing was loaded";
    }
  }
  return {};
}

void LoadTableFileOfKind(tables::Table& table, const std::filesystem::path& file,
                         tables::LoadMode mode, std::string_view kind) {
  const std::string problem = TableFileKindProblem(table, file, kind);
  // The check comes before the load, so a refused file leaves the table unchanged.
  if (!problem.empty()) throw tables::TableStreamError(problem);
  table.LoadFromFile(file, mode);
}

}  // namespace lw::app
