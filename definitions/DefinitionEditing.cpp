#include "definitions/DefinitionEditing.h"

#include <algorithm>

#include "definitions/DefinitionStore.h"
#include "definitions/DemoDefinition.h"
#include "definitions/WindowsNames.h"

namespace lw::definitions {
namespace {

const std::string& ValueOf(const DefinitionValues& values, std::string_view field) {
  static const std::string empty;
  const auto found = values.find(field);
  return found == values.end() ? empty : found->second;
}

/// The first row other than `skip` whose name is exactly `name`.
bool OtherRowNamed(const tables::Table& table, std::string_view name, std::ptrdiff_t skip) {
  const std::size_t nameField = table.FieldIndex(kShortCutName);
  for (std::size_t row = 0; row < table.RecordCount(); ++row) {
    if (static_cast<std::ptrdiff_t>(row) == skip) continue;
    const auto* text = std::get_if<std::string>(&table.ValueAt(row, nameField));
    if (text && *text == name) return true;
  }
  return false;
}

}  // namespace

FolderExists FolderExistsIn(platform::Files& files) {
  return [&files](std::string_view path) {
    const std::uint32_t attributes = files.GetFileAttributes(path);
    return attributes != platform::kInvalidFileAttributes &&
           (attributes & platform::kFileAttributeDirectory) != 0;
  };
}

DefinitionValues NewDefinitionValues(DefinitionKind kind) {
  DefinitionValues values;
  for (const tables::FieldDef& field : DefinitionFieldDefs(kind))
    values[field.name] = "";
  values[std::string(kShellSpecialFolder)] = std::string(kLocationNames.front());
  return values;
}

DefinitionValues DemoDefinitionValues() {
  DefinitionValues values = NewDefinitionValues(DefinitionKind::Normal);
  for (const auto& [field, value] : kDemoNormalDefinition)
    values[std::string(field)] = std::string(value);
  return values;
}

DefinitionValues CurrentDefinitionValues(const tables::Table& table, DefinitionKind kind) {
  DefinitionValues values = NewDefinitionValues(kind);
  const std::ptrdiff_t row = table.RecNo();
  if (row < 0) return values;
  for (auto& [field, value] : values)
    value = table.TextAt(static_cast<std::size_t>(row), field);
  std::string& location = values[std::string(kShellSpecialFolder)];
  location = std::string(kLocationNames[LocationEntryIndex(location)]);
  return values;
}

std::size_t LocationEntryIndex(std::string_view stored) {
  const auto found = std::find(kLocationNames.begin(), kLocationNames.end(), stored);
  return found == kLocationNames.end() ? 0
                                       : static_cast<std::size_t>(found - kLocationNames.begin());
}

int ShowWindowEntryIndex(std::string_view stored) {
  const auto found = std::find(kShowWindowNames.begin(), kShowWindowNames.end(), stored);
  return found == kShowWindowNames.end() ? -1 : static_cast<int>(found - kShowWindowNames.begin());
}

std::string CheckDefinitionValues(const tables::Table& table, DefinitionKind kind, EditorMode mode,
                                  const DefinitionValues& values,
                                  const FolderExists& folderExists) {
  const std::string& name = ValueOf(values, kShortCutName);
  if (name.empty()) return std::string(kEmptyNameMessage);
  // A second definition under one name would make a later Remove pick the wrong one. An update
  // that keeps the record's name is let through, so duplicates an older file holds stay editable.
  const std::ptrdiff_t current = mode == EditorMode::Update ? table.RecNo() : -1;
  const bool keepsName =
      current >= 0 && table.TextAt(static_cast<std::size_t>(current), kShortCutName) == name;
  if (!keepsName && OtherRowNamed(table, name, current)) return std::string(kDuplicateNameMessage);
  for (const tables::FieldDef& field : table.FieldDefs()) {
    const std::string& value = ValueOf(values, field.name);
    if (StoredDefinitionText(value, field.size) != value)
      return field.name + " holds a character the definition files cannot store: \"" +
             StoredDefinitionText(value, field.size) + "\" would be saved";
  }
  if (kind == DefinitionKind::Normal) {
    // Each machine of a run would refuse them; the editor says so once, naming the field.
    if (std::string problem = LinkNameProblem(ValueOf(values, kLinkName)); !problem.empty())
      return std::string(kLinkName) + ": " + problem;
    if (std::string problem = TargetPathProblem(ValueOf(values, kTargetFileName)); !problem.empty())
      return std::string(kTargetFileName) + ": " + problem;
  }
  if (kind == DefinitionKind::DirectoryCopy) {
    const std::string& source = ValueOf(values, kSourceDirectory);
    if (source.empty()) return std::string(kEmptySourceDirectoryMessage);
    if (!folderExists(source)) return std::string(kMissingSourceDirectoryMessage);
  }
  return {};
}

void StoreDefinitionValues(tables::Table& table, EditorMode mode, const DefinitionValues& values) {
  if (mode == EditorMode::Add) table.Append();
  for (std::size_t field = 0; field < table.FieldCount(); ++field)
    table.FieldAt(field).SetAsString(ValueOf(values, table.FieldDefs()[field].name));
}

bool DefinitionItemCommandsEnabled(const tables::Table& table) {
  return !table.IsEmpty();
}

}  // namespace lw::definitions
