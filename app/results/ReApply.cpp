#include "app/results/ReApply.h"

#include "app/results/RunTables.h"
#include "tables/FieldValue.h"

namespace lw::app {
namespace {

// Observers of the queue get one reset for the whole refill, not one per row.
class ControlsDisabled {
 public:
  explicit ControlsDisabled(tables::Table& table) : table_(table) { table_.DisableControls(); }
  ~ControlsDisabled() { table_.EnableControls(); }
  ControlsDisabled(const ControlsDisabled&) = delete;
  ControlsDisabled& operator=(const ControlsDisabled&) = delete;

 private:
  tables::Table& table_;
};

std::string TextAt(const tables::Table& table, std::size_t row, std::size_t field) {
  return tables::ValueAsString(table.FieldDefs()[field], table.ValueAt(row, field));
}

}  // namespace

ReApplyAction ActionForKeyword(std::string_view keyword) {
  if (keyword == kCreateShortcutKeyword) return ReApplyAction::CreateShortcut;
  if (keyword == kRemoveShortcutKeyword) return ReApplyAction::RemoveShortcut;
  if (keyword == kFetchVariablesKeyword) return ReApplyAction::FetchVariables;
  return ReApplyAction::None;
}

ReApplyResult ReApplyFailedComputers(const tables::Table& failed, tables::Table& queue) {
  ReApplyResult result;
  try {
    const std::size_t provider = failed.FieldIndex(kProviderNameField);
    const std::size_t domain = failed.FieldIndex(kDomainNameField);
    const std::size_t machine = failed.FieldIndex(kMachineNameField);
    const std::size_t action = failed.FieldIndex(kActionField);

    ControlsDisabled quiet(queue);
    queue.EmptyTable();
    // An empty failed table reads as an empty keyword, which starts nothing.
    if (!failed.IsEmpty()) result.keyword = TextAt(failed, 0, action);
    for (std::size_t row = 0; row < failed.RecordCount(); ++row) {
      AppendQueueRow(queue, TextAt(failed, row, provider), TextAt(failed, row, domain),
                     TextAt(failed, row, machine));
    }
    result.action = ActionForKeyword(result.keyword);
  } catch (const tables::TableError&) {
    result.action = ReApplyAction::None;
    result.error = kReApplyErrorText;
  }
  return result;
}

}  // namespace lw::app
