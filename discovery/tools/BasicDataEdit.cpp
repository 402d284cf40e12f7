/*
 * Reads and writes the fields of one machine record that the basic data dialog edits. The fields
 * form one fixed list: the fifteen labelled editors in order, then the installed applications
 * field. ReadBasicData gives one text and one editable flag per entry of that list, and
 * WriteBasicData takes texts laid out the same way. WriteBasicData reads the record again to learn
 * which fields it may touch, converts every editable text, and writes only when all of them
 * converted.
 */
#include "discovery/tools/BasicDataEdit.h"

#include "tables/FieldValue.h"
#include "tables/TableTypes.h"

namespace lw::discovery {
namespace {

// Shared by reading and writing, so index i of BasicData's vectors is field i here: indices 0 to
// 14 follow BasicDataEditors and index 15 is the installed applications field.
std::vector<std::size_t> EditedFields() {
  std::vector<std::size_t> fields;
  for (const BasicDataEditor& editor : BasicDataEditors())
    fields.push_back(editor.field);
  fields.push_back(kFieldInstalledApps);
  return fields;
}

}  // namespace

// A function-local static, built on the first call and returned by reference for the rest of the
// program.
const std::array<BasicDataEditor, 15>& BasicDataEditors() {
  static const std::array<BasicDataEditor, 15> editors = {{
      {"IP Address", kFieldIPAddress},
      {"Time Of Day", kFieldTimeOfDay},
      {"Product ID", kFieldProductID},
      {"OS-Version", kFieldOSVersion},
      {"Service Pack", kFieldServicePack},
      {"Install Date", kFieldInstallDate},
      {"Build Number", kFieldBuildNumber},
      {"OS Type", kFieldOSType},
      {"Computer Serial", kFieldBIOSSerialNumber},
      {"Monitor Type", kFieldMonitorType},
      {"Current Users", kFieldCurrentUsers},
      {"Scan Date", kFieldScanDate},
      {"Total Physical Memory", kFieldPhysicalMemory},
      {"Computer Product Info", kFieldComputerSystemProductName},
      {"Processor", kFieldProcessor},
  }};
  return editors;
}

BasicData ReadBasicData(const MachineTable& table, std::int32_t id) {
  BasicData data;
  const std::optional<std::size_t> row = table.RowOf(id);
  // An entry is editable only when the row exists, the stored value is not monostate and its text
  // is non-empty. An ID with no row gives an empty, non-editable entry for every field.
  for (const std::size_t field : EditedFields()) {
    const bool held =
        row && !std::holds_alternative<std::monostate>(table.Table().ValueAt(*row, field));
    data.texts.push_back(held ? table.TextAt(*row, field) : std::string());
    data.editable.push_back(held && !data.texts.back().empty());
  }
  return data;
}

std::string WriteBasicData(MachineTable& table, std::int32_t id, const BasicData& edited) {
  const std::optional<std::size_t> row = table.RowOf(id);
  if (!row) return "The machine is no longer in the table.";
  const std::vector<std::size_t> fields = EditedFields();
  // Editability comes from the stored record, not from edited.editable, so a field that holds no
  // value is never written whatever the caller passes.
  const BasicData stored = ReadBasicData(table, id);
  std::vector<std::pair<std::size_t, tables::Value>> values;
  // Stops at the shorter of the two lists: extra texts are ignored, and fields without a text keep
  // their stored value.
  for (std::size_t i = 0; i < fields.size() && i < edited.texts.size(); ++i) {
    if (!stored.editable[i]) continue;
    const tables::FieldDef& def = table.Table().FieldDefs()[fields[i]];
    try {
      values.emplace_back(fields[i], tables::ConvertForField(def, tables::Value(edited.texts[i])));
    } catch (const tables::TableError&) {
      // The label matches the failing index: for example, i = 5 names "Install Date" and i = 15
      // names "Installed Apps". Values converted so far are dropped.
      const std::string_view label = i < BasicDataEditors().size()
                                         ? BasicDataEditors()[i].label
                                         : std::string_view("Installed Apps");
      return "\"" + edited.texts[i] + "\" is not a valid value for " + std::string(label) + ".";
    }
  }
  // Nothing is written until every text has converted, so a failure leaves the record unchanged.
  for (auto& [field, value] : values)
    table.SetFieldAt(*row, field, std::move(value));
  return {};
}

}  // namespace lw::discovery
