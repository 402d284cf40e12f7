/*
 * Lists the provider, domain and machine name of each given machine id, then asks each listed
 * machine in turn on a worker thread whether the current user has administrator rights there.
 * CreateThread copies the machine names in row order. The thread posts each answer back to the
 * owning thread tagged with its row index, where it is written into the "HaveIAdminRights" field.
 * It reports progress after every machine.
 */
#include "gui/window/machines/AdminRightsWindow.h"

#include <QBoxLayout>

#include "adminlib/Accounts.h"
#include "discovery/loaders/LoaderReports.h"
#include "gui/window/PageHeader.h"

namespace lw::app::ui {
namespace {

/// Asks each machine in turn; each answer lands in its row on the window's thread.
class RightsThread : public app::ProcessThread {
 public:
  RightsThread(app::OwnerThread& owner, app::ProcessReports& reports, platform::Platform& platform,
               std::vector<std::string> machines, tables::Table& table)
      : ProcessThread(owner, reports),
        platform_(platform),
        machines_(std::move(machines)),
        table_(table) {}

 protected:
  void Work() override {
    for (std::size_t row = 0; row < machines_.size(); ++row) {
      // Checked before each machine, so a stop takes effect between queries, not during one.
      if (StopRequested()) return;
      PostMessage("Processing: <RED>\\\\" + machines_[row] + "</RED>");
      const bool rights = adminlib::HaveAdministratorRights(platform_, machines_[row]);
      // The table is only touched inside this posted task, which runs on the owner's thread. The
      // row index matches because the names were copied in row order. The size check drops an
      // answer if the list has since shrunk.
      PostToOwner([&table = table_, row, rights] {
        if (row >= table.RecordCount()) return;
        table.MoveTo(row);
        table.FieldByName("HaveIAdminRights").SetAsBoolean(rights);
      });
      // Called with the count done and the total, for example 3 and 4 after the third of four
      // machines.
      PostProgress(discovery::ProgressPercent(static_cast<std::int64_t>(row + 1),
                                              static_cast<std::int64_t>(machines_.size())));
    }
  }

 private:
  platform::Platform& platform_;
  const std::vector<std::string> machines_;
  tables::Table& table_;
};

}  // namespace

AdminRightsWindow::AdminRightsWindow(const MachineToolsContext& context,
                                     const std::vector<std::int32_t>& ids, QWidget* parent)
    : ProcessedMachinesWindow(parent), context_(context) {
  setObjectName(QStringLiteral("THaveIAdministratorRightsToMachinesForm"));
  setWindowTitle(QStringLiteral("Have I Administrator Rights"));
  setWindowModality(Qt::ApplicationModal);
  // The second list sets the visible columns in a different order from the stored fields, with
  // MachineName first.
  tables::Table& table = SetSource({{"ProviderName", tables::FieldType::String, 60},
                                    {"DomainName", tables::FieldType::String, 60},
                                    {"MachineName", tables::FieldType::String, 60},
                                    {"HaveIAdminRights", tables::FieldType::Boolean, 0}},
                                   {{"MachineName", QStringLiteral("MachineName")},
                                    {"HaveIAdminRights", QStringLiteral("Rights"), true},
                                    {"ProviderName", QStringLiteral("ProviderName")},
                                    {"DomainName", QStringLiteral("DomainName")}},
                                   {});
  topArea()->addWidget(new PageHeader("Have I Administrator Rights",
                                      "Query machines for administrator rights.", this));
  {
    // Table controls stay quiet while rows are appended, and the machine store is held under its
    // guard for the whole lookup loop.
    tables::ControlsDisabled quiet(table);
    const auto guard = context_.machines->Guard();
    for (const std::int32_t id : ids) {
      const std::optional<discovery::MachineRecord> record = context_.machines->Find(id);
      // Ids no longer in the store are skipped, so the list can have fewer rows than ids.
      if (!record) continue;
      table.Append();
      table.FieldByName("ProviderName").SetAsString(record->provider);
      table.FieldByName("DomainName").SetAsString(record->domain);
      table.FieldByName("MachineName").SetAsString(record->machine);
    }
  }
  resize(600, 400);
}

std::unique_ptr<app::ProcessThread> AdminRightsWindow::CreateThread() {
  std::vector<std::string> machines;
  tables::Table& table = list();
  for (std::size_t r = 0; r < table.RecordCount(); ++r)
    machines.push_back(table.TextAt(r, "MachineName"));
  return std::make_unique<RightsThread>(owner(), *this, *context_.platform, std::move(machines),
                                        table);
}

}  // namespace lw::app::ui
