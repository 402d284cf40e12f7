#include <string>

#include "definitions/CsvItems.h"
#include "definitions/CsvMarkers.h"
#include "definitions/CsvTable.h"
#include "tables/FieldValue.h"

namespace lw::definitions {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string FieldDefinitionLine(const tables::FieldDef& def) {
  const std::string size =
      std::to_string(def.type == tables::FieldType::String ? def.size : std::uint32_t{0});
  // Name, type, size, display name, edit mask, display width, kind and default expression; the
  // display name is the field's own name and the display width its size.
  const std::string line = def.name + "=" + std::string(tables::FieldTypeName(def.type)) + "," +
                           size + "," + csv::Quote(def.name) + "," + csv::Quote("") + "," + size +
                           ",Data," + csv::Quote("");
  return csv::Quote(line);
}

}  // namespace

std::string FormatCsvTable(const tables::Table& table) {
  const auto& fields = table.FieldDefs();
  std::string out;
  const auto line = [&](std::string_view text) {
    out += text;
    out += kLineEnd;
  };
  line(csv::Quote(csv::kFileVersion) + "," + csv::Quote(csv::kFormatVersion));
  line(csv::Quote(csv::kTableDefStart));
  for (const auto& def : fields)
    line(FieldDefinitionLine(def));
  line(csv::Quote(csv::kIndexDefStart));
  line(csv::Quote(csv::kIndexDefEnd));
  line(csv::Quote(csv::kTableDefEnd));

  // Every item, the last one too, is followed by the record delimiter.
  std::string header;
  for (const auto& def : fields)
    header += csv::Quote(def.name) + ",";
  line(header);

  for (std::size_t row = 0; row < table.RecordCount(); ++row) {
    std::string record;
    for (std::size_t field = 0; field < fields.size(); ++field) {
      const tables::Value& value = table.ValueAt(row, field);
      if (!std::holds_alternative<std::monostate>(value)) {
        record += csv::Quote(csv::Escape(tables::ValueAsString(fields[field], value)));
      }
      record += ",";
    }
    line(record);
  }
  return out;
}

}  // namespace lw::definitions
