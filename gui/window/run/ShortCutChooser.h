#pragma once

#include <memory>
#include <optional>
#include <string>

#include "definitions/DefinitionFields.h"
#include "definitions/DefinitionStore.h"
#include "tables/Table.h"

namespace lw::app::ui {

enum class ChooserPurpose { Create, Remove };

/// What the picker shows for a create or a remove.
struct ChooserRequest {
  ChooserPurpose purpose = ChooserPurpose::Create;
  std::string topText;         // "Available ShortCuts in Database"
  std::string bottomText;      // "Select the shortcut you want to be created." (or removed)
  std::string executeCaption;  // "&Create" or "&Remove"
};
ChooserRequest ChooserRequestFor(ChooserPurpose purpose);

/// The definition the user executed the picker with.
struct ShortCutChoice {
  definitions::DefinitionKind kind = definitions::DefinitionKind::Normal;
  std::string name;           // ShortCutName
  std::string specialFolder;  // ShellSpecialFolder
  /// The chosen record alone, as the run hands it to its workers.
  std::shared_ptr<const tables::Table> definition;
};

/// The choice of `row` of `kind`'s table.
ShortCutChoice ChoiceOf(const definitions::DefinitionStore& store, definitions::DefinitionKind kind,
                        std::size_t row);

/// Where a create or remove gets its definition: the picker window, or a test's answer.
/// Nothing means the picker was closed without executing.
class ShortCutChooser {
 public:
  virtual ~ShortCutChooser() = default;
  virtual std::optional<ShortCutChoice> Choose(const ChooserRequest& request) = 0;
};

/// Until the picker is there: the first definition of the first kind that has one, in the
/// picker's order (Normal, File Copy, Directory Copy); nothing when all three are empty.
class FirstDefinitionChooser : public ShortCutChooser {
 public:
  explicit FirstDefinitionChooser(const definitions::DefinitionStore& store) : store_(store) {}
  std::optional<ShortCutChoice> Choose(const ChooserRequest& request) override;

 private:
  const definitions::DefinitionStore& store_;
};

}  // namespace lw::app::ui
