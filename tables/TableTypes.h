#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace lw::tables {

/// The kinds of field a table holds. The numbers are the type codes of the stream format
/// (docs/table-stream-format.md) and must never change.
enum class FieldType : std::uint8_t {
  String = 1,    // text of at most `size` characters; a longer text is cut when assigned
  Integer = 2,   // 32-bit signed
  LargeInt = 3,  // 64-bit signed
  Boolean = 4,
  Float = 5,     // double
  DateTime = 6,  // double: days since 1899-12-30, time of day as the fraction
  Date = 7,      // like DateTime, always a whole number of days
  Memo = 8,      // text without a size limit
  AutoInc = 9,   // 32-bit, filled by the table on Append and Insert, read-only to callers
};

inline bool IsTextType(FieldType type) {
  return type == FieldType::String || type == FieldType::Memo;
}
inline bool IsWholeNumberType(FieldType type) {
  return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::AutoInc;
}
inline bool IsFloatingType(FieldType type) {
  return type == FieldType::Float || type == FieldType::DateTime || type == FieldType::Date;
}

/// "String", "Integer", ... for messages.
std::string_view FieldTypeName(FieldType type);

struct FieldDef {
  std::string name;
  FieldType type = FieldType::String;
  /// Characters for String fields (at least 1); ignored for the other types.
  std::uint32_t size = 0;
};

/// A field's value as stored. Which alternative a field holds is fixed by its type:
/// Integer, LargeInt and AutoInc hold std::int64_t; Boolean bool; Float, DateTime and Date double;
/// String and Memo std::string (UTF-8). std::monostate is null.
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

/// Misuse of a table: an unknown field, no current record, a value that does not convert.
class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A stream file that cannot be read or written. The message names the file and the problem.
class TableStreamError : public TableError {
 public:
  using TableError::TableError;
};

}  // namespace lw::tables
