#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "definitions/DefinitionStore.h"

// How the runner reads and picks shortcut definitions from the store.
namespace lw::app::cli {

/// "normal", "filecopy" or "dircopy"; UsageError for another word.
definitions::DefinitionKind ParseDefinitionKind(std::string_view word);
std::string_view DefinitionKindWord(definitions::DefinitionKind kind);

/// Loads the three files. A missing file leaves its table (and those after it) empty, as at a
/// first start; a file that exists but cannot be read is a UsageError naming it. Nothing is
/// created: a missing Database folder reads as empty (only a save creates it).
void LoadDefinitionsForReading(definitions::DefinitionStore& store);
/// As above, but also refuses (UsageError) when a missing file would make a save overwrite a
/// later file that exists and was not read.
void LoadDefinitionsForEditing(definitions::DefinitionStore& store);

/// UsageError, naming `option`, when `value` would not be stored as typed in a field of `field`
/// (too long, or a character outside the files' Windows-1252 code page).
void RequireStorable(std::string_view option, std::string_view value,
                     const tables::FieldDef& field);

/// The row of the first definition of `kind` named exactly `name`. A name no definition can
/// have, since the files cannot store it, is a UsageError naming `option`.
std::optional<std::size_t> FindDefinition(const definitions::DefinitionStore& store,
                                          definitions::DefinitionKind kind, std::string_view name,
                                          std::string_view option = "--name");

/// A table of the kind's fields holding a copy of `row`, current: what a run hands its workers.
std::shared_ptr<const tables::Table> DefinitionRecordCopy(const tables::Table& table,
                                                          std::size_t row);

}  // namespace lw::app::cli
