#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/results/GridExport.h"
#include "tables/Table.h"

// Export of the detailed results (or any table) to a file whose extension picks the format.
namespace lw::app {

enum class ExportFormat {
  TableStream,  // ".sti": the table's own binary stream, loadable again
  Csv,          // ".csv": header row of field names, ';' between values, UTF-8, CR LF lines
  Json,         // ".json": an array of objects keyed by field name
};

/// The format for the file's extension (ASCII case ignored), or nothing when it is unknown.
std::optional<ExportFormat> ExportFormatFor(const std::filesystem::path& path);

/// A table that could not be exported; the message names the file and the reason.
class ResultExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Every field's name, then every record in table order with every field as text.
GridText TableGrid(const tables::Table& table);
/// Every record in table order with every field (GridToCsv of TableGrid). A value holding ';', a
/// double quote, CR or LF, or starting or ending with a blank, is put in double quotes with inner
/// quotes doubled.
std::string TableToCsv(const tables::Table& table);
/// Null is null, numbers are numbers, booleans are booleans, texts are strings (a byte that is
/// not UTF-8 becomes U+FFFD). Indented by two, ending in a line break.
std::string TableToJson(const tables::Table& table);

/// Writes the table to `path` in the format of its extension, through a temporary file in the
/// same folder renamed over `path`. Throws ResultExportError for an unknown extension (nothing
/// written) or when the file cannot be written.
void ExportTable(const tables::Table& table, const std::filesystem::path& path);

}  // namespace lw::app
