#include "app/cli/DefinitionAccess.h"

#include <filesystem>

#include "app/cli/CliContext.h"

namespace lw::app::cli {
namespace {

using definitions::DefinitionKind;

/// The load's failure, or nothing when every file was read or the failed one is simply missing.
definitions::StoreResult Load(definitions::DefinitionStore& store) {
  definitions::StoreResult result = store.LoadShortcutDefinitions(true);
  if (!result.ok && std::filesystem::exists(result.file))
    throw UsageError(result.file.string() + ": " + result.error);
  return result;
}

}  // namespace

DefinitionKind ParseDefinitionKind(std::string_view word) {
  for (const DefinitionKind kind : definitions::kDefinitionKinds)
    if (DefinitionKindWord(kind) == word) return kind;
  throw UsageError("unknown kind \"" + std::string(word) + "\": use normal, filecopy or dircopy");
}

std::string_view DefinitionKindWord(DefinitionKind kind) {
  switch (kind) {
    case DefinitionKind::Normal:
      return "normal";
    case DefinitionKind::FileCopy:
      return "filecopy";
    case DefinitionKind::DirectoryCopy:
      return "dircopy";
  }
  return {};
}

void LoadDefinitionsForReading(definitions::DefinitionStore& store) {
  Load(store);
}

void LoadDefinitionsForEditing(definitions::DefinitionStore& store) {
  const definitions::StoreResult result = Load(store);
  if (result.ok) return;
  for (const DefinitionKind kind : definitions::kDefinitionKinds) {
    const std::filesystem::path file = DefinitionFile(store.ProgramFolder(), kind);
    if (std::filesystem::exists(file))
      throw UsageError(result.file.string() + " is missing while " + file.string() +
                       " exists; saving would empty the definitions not read. Restore the "
                       "missing file first.");
  }
}

std::optional<std::size_t> FindDefinition(const definitions::DefinitionStore& store,
                                          DefinitionKind kind, std::string_view name) {
  const tables::Table& table = store.TableOf(kind);
  const std::size_t nameField = table.FieldIndex(definitions::kShortCutName);
  for (std::size_t row = 0; row < table.RecordCount(); ++row) {
    const auto* text = std::get_if<std::string>(&table.ValueAt(row, nameField));
    if (text && *text == name) return row;
  }
  return std::nullopt;
}

std::shared_ptr<const tables::Table> DefinitionRecordCopy(const tables::Table& table,
                                                          std::size_t row) {
  auto copy = std::make_shared<tables::Table>(table.FieldDefs());
  copy->Append();
  for (std::size_t field = 0; field < table.FieldCount(); ++field)
    copy->FieldAt(field).SetValue(table.ValueAt(row, field));
  return copy;
}

}  // namespace lw::app::cli
