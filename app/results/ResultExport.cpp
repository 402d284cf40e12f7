#include "app/results/ResultExport.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <string_view>
#include <variant>

#include "tables/AtomicFile.h"
#include "tables/FieldValue.h"

namespace lw::app {
namespace {

nlohmann::json JsonValue(const tables::Value& value) {
  return std::visit(
      [](const auto& held) -> nlohmann::json {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::monostate>) {
          return nullptr;
        } else {
          return held;
        }
      },
      value);
}

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::optional<ExportFormat> ExportFormatFor(const std::filesystem::path& path) {
  const std::string extension = Lower(path.extension().string());
  if (extension == ".sti") return ExportFormat::TableStream;
  if (extension == ".csv") return ExportFormat::Csv;
  if (extension == ".json") return ExportFormat::Json;
  return std::nullopt;
}

GridText TableGrid(const tables::Table& table) {
  GridText grid;
  const auto& fields = table.FieldDefs();
  for (const tables::FieldDef& field : fields)
    grid.headers.push_back(field.name);
  for (std::size_t row = 0; row < table.RecordCount(); ++row) {
    std::vector<std::string> values;
    for (std::size_t field = 0; field < fields.size(); ++field)
      values.push_back(tables::ValueAsString(fields[field], table.ValueAt(row, field)));
    grid.rows.push_back(std::move(values));
  }
  return grid;
}

std::string TableToCsv(const tables::Table& table) {
  return GridToCsv(TableGrid(table));
}

std::string TableToJson(const tables::Table& table) {
  nlohmann::json rows = nlohmann::json::array();
  const auto& fields = table.FieldDefs();
  for (std::size_t row = 0; row < table.RecordCount(); ++row) {
    nlohmann::json object = nlohmann::json::object();
    for (std::size_t field = 0; field < fields.size(); ++field) {
      object[fields[field].name] = JsonValue(table.ValueAt(row, field));
    }
    rows.push_back(std::move(object));
  }
  return rows.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

void ExportTable(const tables::Table& table, const std::filesystem::path& path) {
  const auto format = ExportFormatFor(path);
  if (!format) {
    throw ResultExportError("cannot export to " + path.string() + ": unknown file type \"" +
                            path.extension().string() + "\" (use .sti, .csv or .json)");
  }
  try {
    switch (*format) {
      case ExportFormat::TableStream:
        table.SaveToFile(path);
        break;
      case ExportFormat::Csv:
        tables::ReplaceFileAtomically(path, TableToCsv(table));
        break;
      case ExportFormat::Json:
        tables::ReplaceFileAtomically(path, TableToJson(table));
        break;
    }
  } catch (const tables::TableStreamError& error) {
    throw ResultExportError(error.what());
  } catch (const tables::FileSaveError& error) {
    throw ResultExportError(error.what());
  }
}

}  // namespace lw::app
