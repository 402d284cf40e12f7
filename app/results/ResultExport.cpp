/*
 * Chooses an export format from a file's extension and renders a table as CSV or JSON text; the
 * table-stream format is written by the table itself. ExportTable rejects an unknown extension
 * before anything is written. It turns table-stream and file-save errors into ResultExportError.
 */
#include "app/results/ResultExport.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <string_view>
#include <variant>

#include "tables/AtomicFile.h"
#include "tables/FieldValue.h"

namespace lw::app {
namespace {

bool NeedsQuotes(std::string_view text) {
  // Quoting is needed for the separator, a quote or a line break anywhere, or a blank at either
  // end: " a" and "a;b" are quoted, "a b" is not.
  if (text.find_first_of(";\"\r\n") != std::string_view::npos) return true;
  return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

void AppendCsvValue(std::string& out, std::string_view text) {
  if (!NeedsQuotes(text)) {
    out += text;
    return;
  }
  out.push_back('"');
  for (const char c : text) {
    // Each inner quote is doubled: say "hi" becomes "say ""hi""".
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

nlohmann::json JsonValue(const tables::Value& value) {
  return std::visit(
      [](const auto& held) -> nlohmann::json {
        using Held = std::decay_t<decltype(held)>;
        // The empty alternative becomes JSON null; every other held value goes to nlohmann's own
        // conversion for its type.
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
  // Lowercasing makes "Report.CSV" match. A path with no extension gives an empty string and no
  // format.
  const std::string extension = Lower(path.extension().string());
  if (extension == ".sti") return ExportFormat::TableStream;
  if (extension == ".csv") return ExportFormat::Csv;
  if (extension == ".json") return ExportFormat::Json;
  return std::nullopt;
}

std::string TableToCsv(const tables::Table& table) {
  std::string out;
  const auto& fields = table.FieldDefs();
  // Field names go through the same quoting rule as values.
  for (std::size_t field = 0; field < fields.size(); ++field) {
    if (field > 0) out.push_back(';');
    AppendCsvValue(out, fields[field].name);
  }
  out += "\r\n";
  for (std::size_t row = 0; row < table.RecordCount(); ++row) {
    for (std::size_t field = 0; field < fields.size(); ++field) {
      if (field > 0) out.push_back(';');
      AppendCsvValue(out, tables::ValueAsString(fields[field], table.ValueAt(row, field)));
    }
    out += "\r\n";
  }
  return out;
}

std::string TableToJson(const tables::Table& table) {
  nlohmann::json rows = nlohmann::json::array();
  const auto& fields = table.FieldDefs();
  for (std::size_t row = 0; row < table.RecordCount(); ++row) {
    nlohmann::json object = nlohmann::json::object();
    for (std::size_t field = 0; field < fields.size(); ++field) {
      // Keys are field names, so two fields with the same name leave one key, holding the later
      // value.
      object[fields[field].name] = JsonValue(table.ValueAt(row, field));
    }
    rows.push_back(std::move(object));
  }
  // ensure_ascii is off so UTF-8 text stays as it is. The replace handler turns invalid bytes into
  // U+FFFD instead of throwing.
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
