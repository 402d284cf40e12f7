#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "definitions/CsvItems.h"
#include "definitions/CsvMarkers.h"
#include "definitions/CsvTable.h"
#include "tables/FieldValue.h"

namespace lw::definitions {
namespace {

using Row = std::vector<tables::Value>;

// A line ends at CR, LF or NUL in any mix; the empty lines between them carry nothing.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of(std::string_view("\r\n\0", 3), start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string FirstItem(std::string_view line) {
  std::size_t pos = 0;
  auto item = csv::NextItem(line, pos);
  return item ? std::move(item->text) : std::string();
}

bool IsKnownTypeName(std::string_view name) {
  for (int code = 1; code <= static_cast<int>(tables::FieldType::AutoInc); ++code) {
    if (tables::EqualsIgnoringCase(name, FieldTypeName(static_cast<tables::FieldType>(code)))) {
      return true;
    }
  }
  return false;
}

// A field definition: the whole line is one quoted item holding "name=type,size,...". The table
// keeps its own fields, so of all that only the type name is checked.
void CheckFieldDefinition(std::string_view line) {
  std::string definition(line);
  if (line.starts_with('"')) definition = FirstItem(line);
  const std::size_t equals = definition.find('=');
  const std::string_view rest = equals == std::string::npos
                                    ? std::string_view()
                                    : std::string_view(definition).substr(equals + 1);
  std::size_t pos = 0;
  const auto type = csv::NextItem(rest, pos);
  const std::string typeName = type ? type->text : std::string();
  if (!IsKnownTypeName(typeName)) {
    throw CsvFormatError("Unknown field type (" + typeName + ") in CSV file. (" +
                         std::string(line) + ")");
  }
}

// For each header column, the table field it fills, if any. The table numbers AutoInc fields
// itself, so a column of one is skipped like an unknown name.
std::vector<std::optional<std::size_t>> MatchHeader(const tables::Table& table,
                                                    std::string_view line) {
  std::vector<std::optional<std::size_t>> columns;
  std::size_t pos = 0;
  while (const auto item = csv::NextItem(line, pos)) {
    auto field = table.FindField(item->text);
    if (field && table.FieldDefs()[*field].type == tables::FieldType::AutoInc) field.reset();
    columns.push_back(field);
  }
  return columns;
}

Row ReadRecord(const tables::Table& table, const std::vector<std::optional<std::size_t>>& columns,
               std::string_view line) {
  Row row(table.FieldCount());
  std::size_t pos = 0;
  for (const auto& column : columns) {
    const auto item = csv::NextItem(line, pos);
    if (!item) break;
    if (!column || item->IsNull()) continue;
    row[*column] = tables::ConvertForField(table.FieldDefs()[*column], csv::Unescape(item->text));
  }
  return row;
}

}  // namespace

void LoadCsvTable(tables::Table& table, std::string_view text, std::string_view nameField) {
  enum class Block { None, Fields, Indexes };
  Block block = Block::None;
  std::optional<std::vector<std::optional<std::size_t>>> columns;
  std::vector<Row> rows;

  for (const std::string_view line : SplitLines(text)) {
    if (columns) {
      rows.push_back(ReadRecord(table, *columns, line));
      continue;
    }
    const std::string first = FirstItem(line);
    if (block == Block::Indexes) {
      if (first == csv::kIndexDefEnd) block = Block::Fields;
      continue;
    }
    if (block == Block::Fields) {
      if (first == csv::kTableDefEnd) {
        block = Block::None;
      } else if (first == csv::kIndexDefStart) {
        block = Block::Indexes;
      } else {
        CheckFieldDefinition(line);
      }
      continue;
    }
    if (first == csv::kTableDefStart) {
      block = Block::Fields;
      continue;
    }
    // The version item and stray markers outside a block carry nothing for us.
    if (first == csv::kFileVersion || first == csv::kTableDefEnd || first == csv::kIndexDefStart ||
        first == csv::kIndexDefEnd) {
      continue;
    }
    columns = MatchHeader(table, line);
  }

  if (!nameField.empty() && columns) {
    const std::optional<std::size_t> name = table.FindField(nameField);
    if (!name || std::find(columns->begin(), columns->end(), name) == columns->end())
      throw CsvFormatError("The file has no \"" + std::string(nameField) +
                           "\" column: it is no table of this kind, or not in its code page");
    for (std::size_t row = 0; row < rows.size(); ++row) {
      const auto* value = std::get_if<std::string>(&rows[row][*name]);
      if (!value || value->empty())
        throw CsvFormatError("Record " + std::to_string(row + 1) + " has no " +
                             std::string(nameField) + ": the file is damaged");
    }
  }

  // Everything is read and converted; from here on nothing can fail.
  table.DisableControls();
  table.EmptyTable();
  for (Row& row : rows) {
    table.Append();
    for (std::size_t field = 0; field < row.size(); ++field) {
      if (!std::holds_alternative<std::monostate>(row[field])) {
        table.FieldAt(field).SetValue(std::move(row[field]));
      }
    }
  }
  table.First();
  table.EnableControls();
}

}  // namespace lw::definitions
