#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "tables/Table.h"

// The comma-separated table format the definition files use: a version line, a block of field
// definitions, a header line and one line per record, every line ending in CR LF. Both functions
// work on text as the tables hold it (UTF-8); turning it into the file's code page is the
// caller's business.
namespace lw::definitions {

/// A file the reader refuses. The message is the one the user-facing text names.
class CsvFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The whole file for `table`: definition block, header and every record in table order.
std::string FormatCsvTable(const tables::Table& table);

/// Replaces the table's records with the file's. The table keeps its own fields: the definition
/// block is checked, and header columns are matched to the table's fields by name. On any error
/// (CsvFormatError, or TableError when a value does not fit a non-text field) the table is left
/// exactly as it was; on success the first record is current and observers hear one AfterReset.
/// With `nameField`, a file whose header has no such column, or a record without a value there,
/// is refused too: no file the program wrote looks like that, and what does (a copy in another
/// encoding, garbage) would read as rows of nothing.
void LoadCsvTable(tables::Table& table, std::string_view text, std::string_view nameField = {});

}  // namespace lw::definitions
