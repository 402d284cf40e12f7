/*
 * Lists the machines a fetch wrote from a given time on, in an application-modal window with four
 * text columns. The constructor declares the source table's fields and their captions through
 * SetSource. It then appends one row per ID that discovery::FetchedMachineIds reports for `since`,
 * with the machine table guarded and the list table's controls disabled.
 */
#include "gui/window/machines/FetchedMachinesWindow.h"

#include <QBoxLayout>

#include "discovery/tools/ToolLists.h"
#include "gui/window/PageHeader.h"

namespace lw::app::ui {

FetchedMachinesWindow::FetchedMachinesWindow(discovery::MachineTable& machines, double since,
                                             QWidget* parent)
    : ProcessedMachinesWindow(parent) {
  setObjectName(QStringLiteral("TMachineFetchedMachinesForm"));
  setWindowTitle(QStringLiteral("Fetched Machines"));
  setWindowModality(Qt::ApplicationModal);
  // The names in the first list pair by name with the captions in the second; the third argument
  // is left empty.
  tables::Table& table = SetSource({{"ProviderName", tables::FieldType::String, 60},
                                    {"DomainName", tables::FieldType::String, 60},
                                    {"MachineName", tables::FieldType::String, 60},
                                    {"Description", tables::FieldType::String, 80}},
                                   {{"ProviderName", QStringLiteral("Provider")},
                                    {"DomainName", QStringLiteral("Domain")},
                                    {"MachineName", QStringLiteral("Machine")},
                                    {"Description", QStringLiteral("Description")}},
                                   {});
  topArea()->addWidget(new PageHeader("Fetched Machines from Scan",
                                      "Display all newly fetched machines in network.", this));
  {
    // Scoped to the inner block, so rows are appended with the list table's controls disabled, and
    // both this and the guard end before the resize.
    tables::ControlsDisabled quiet(table);
    // The guard spans the whole loop, so the IDs and the records read for them come from one state
    // of the machine table.
    const auto guard = machines.Guard();
    for (const std::int32_t id : discovery::FetchedMachineIds(machines, since)) {
      // Find's result is dereferenced without a check, so every ID FetchedMachineIds returns must
      // be present in the table.
      const discovery::MachineRecord record = *machines.Find(id);
      table.Append();
      table.FieldByName("ProviderName").SetAsString(record.provider);
      table.FieldByName("DomainName").SetAsString(record.domain);
      table.FieldByName("MachineName").SetAsString(record.machine);
      table.FieldByName("Description").SetAsString(record.description);
    }
  }
  resize(600, 400);
}

}  // namespace lw::app::ui
