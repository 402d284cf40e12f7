/*
 * Builds the picker's texts for a create or a remove, turns a row of a definition table into a
 * choice, and supplies the chooser that takes row 0 of the first non-empty kind.
 */
#include "gui/window/run/ShortCutChooser.h"

#include "definitions/DefinitionRecord.h"

namespace lw::app::ui {

ChooserRequest ChooserRequestFor(ChooserPurpose purpose) {
  const bool create = purpose == ChooserPurpose::Create;
  // Only the bottom text and the button caption depend on the purpose; the top text is shared.
  return {purpose, "Available ShortCuts in Database",
          create ? "Select the shortcut you want to be created."
                 : "Select the shortcut you want to be removed.",
          create ? "&Create" : "&Remove"};
}

ShortCutChoice ChoiceOf(const definitions::DefinitionStore& store, definitions::DefinitionKind kind,
                        std::size_t row) {
  const tables::Table& table = store.TableOf(kind);
  return {kind, table.TextAt(row, definitions::kShortCutName),
          table.TextAt(row, definitions::kShellSpecialFolder),
          definitions::DefinitionRecordCopy(table, row)};
}

std::optional<ShortCutChoice> FirstDefinitionChooser::Choose(const ChooserRequest&) {
  for (const definitions::DefinitionKind kind : definitions::kDefinitionKinds) {
    if (!store_.TableOf(kind).IsEmpty()) return ChoiceOf(store_, kind, 0);
  }
  return std::nullopt;
}

}  // namespace lw::app::ui
