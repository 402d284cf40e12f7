/*
 * Loads the shortcut definition store for the runner's commands without creating anything on a
 * read, checks that typed values survive storage unchanged, and finds and copies single
 * definitions. Both loaders go through Load. The editing loader adds a check that refuses to go on
 * after a failed load while any definition file exists.
 */
#include "app/cli/DefinitionAccess.h"

#include <filesystem>
#include <system_error>

#include "app/cli/CliContext.h"
#include "tables/FieldValue.h"

namespace lw::app::cli {
namespace {

using definitions::DefinitionKind;

/// The load's failure, or nothing when every file was read or the failed one is simply missing.
definitions::StoreResult Load(definitions::DefinitionStore& store) {
  // Loading creates the folder; a command that only reads must leave the disk as it is.
  const std::filesystem::path folder = definitions::DefinitionFolder(store.ProgramFolder());
  std::error_code error;
  // A missing folder is reported as a failed load of the normal file, and the store is not called,
  // because its load would create the folder.
  if (!std::filesystem::is_directory(folder, error)) {
    return {false, definitions::DefinitionFile(store.ProgramFolder(), DefinitionKind::Normal),
            "no such folder"};
  }
  definitions::StoreResult result = store.LoadShortcutDefinitions(true);
  // Only a failure on a file that exists is an error here. A failure on a missing file is passed
  // back so the editing loader can decide.
  if (!result.ok && std::filesystem::exists(result.file))
    throw UsageError(result.file.string() + ": " + result.error);
  return result;
}

}  // namespace

DefinitionKind ParseDefinitionKind(std::string_view word) {
  // Matching is exact and case-sensitive, so "Normal" is refused.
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
  // Reached only for a value outside the three enumerators, and it gives an empty word.
  return {};
}

void LoadDefinitionsForReading(definitions::DefinitionStore& store) {
  Load(store);
}

void LoadDefinitionsForEditing(definitions::DefinitionStore& store) {
  const definitions::StoreResult result = Load(store);
  if (result.ok) return;
  // After any failed load, editing is refused if the file of any kind exists. Editing goes on only
  // when none of them exists, as at a first start.
  for (const DefinitionKind kind : definitions::kDefinitionKinds) {
    const std::filesystem::path file = DefinitionFile(store.ProgramFolder(), kind);
    if (std::filesystem::exists(file))
      throw UsageError(result.file.string() + " is missing while " + file.string() +
                       " exists; saving would empty the definitions not read. Restore the "
                       "missing file first.");
  }
}

void RequireStorable(std::string_view option, std::string_view value,
                     const tables::FieldDef& field) {
  const std::string stored = definitions::StoredDefinitionText(value, field.size);
  // Text that comes back unchanged passes. Otherwise the length test picks the message. Example: a
  // 12-character value for a field of size 10 reports 12 and 10, while a value that fits but holds
  // a character outside the code page shows how it would read.
  if (stored == value) return;
  const std::string typed = std::string(option) + " \"" + std::string(value) + "\"";
  if (tables::CountCharacters(value) > field.size)
    throw UsageError(typed + " cannot be stored as typed: it has " +
                     std::to_string(tables::CountCharacters(value)) +
                     " characters and the field holds " + std::to_string(field.size));
  throw UsageError(typed +
                   " cannot be stored as typed: the definition files hold only characters of "
                   "the Windows-1252 code page, and it would read \"" +
                   stored + "\"");
}

std::optional<std::size_t> FindDefinition(const definitions::DefinitionStore& store,
                                          DefinitionKind kind, std::string_view name,
                                          std::string_view option) {
  const tables::Table& table = store.TableOf(kind);
  const std::size_t nameField = table.FieldIndex(definitions::kShortCutName);
  // Checked first, so a name that no file could hold is refused rather than reported as not found.
  RequireStorable(option, name, table.FieldDefs()[nameField]);
  for (std::size_t row = 0; row < table.RecordCount(); ++row) {
    // Only string values are compared, exactly and with letter case, and the first match is
    // returned.
    const auto* text = std::get_if<std::string>(&table.ValueAt(row, nameField));
    if (text && *text == name) return row;
  }
  return std::nullopt;
}

std::shared_ptr<const tables::Table> DefinitionRecordCopy(const tables::Table& table,
                                                          std::size_t row) {
  auto copy = std::make_shared<tables::Table>(table.FieldDefs());
  // The copy holds one appended record, which is filled field by field with the values of row.
  copy->Append();
  for (std::size_t field = 0; field < table.FieldCount(); ++field)
    copy->FieldAt(field).SetValue(table.ValueAt(row, field));
  return copy;
}

}  // namespace lw::app::cli
