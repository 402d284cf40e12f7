/*
 * Finds host names behind a range of addresses and adds them as machines, in a
 * ProcessedMachinesWindow whose list has ID, provider, domain and machine fields. GetHostNames
 * checks the range, empties the list and sets requested_ before calling StartWork, which does
 * nothing unless requested_ is set. CreateThread builds a HostNamesThread, and that thread hands
 * its walk result to PostToOwner with a callback that fills the list. WorkFinished enables OK when
 * rows exist and shows any error and any left-out names. Ok appends the listed names to the
 * machine table under its guard and rebuilds the tree.
 */
#include "gui/window/machines/AddViaIpRangeWindow.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QHBoxLayout>

#include "adminlib/MessageDialogs.h"
#include "discovery/machines/MachineNameRules.h"
#include "discovery/ranges/AddressWalk.h"
#include "discovery/ranges/ManualEntry.h"
#include "gui/window/PageHeader.h"

namespace lw::app::ui {
namespace {

/// Walks the range and hands the names found to the window's list.
class HostNamesThread : public app::ProcessThread {
 public:
  HostNamesThread(app::OwnerThread& owner, app::ProcessReports& reports,
                  platform::Platform& platform, std::string from, std::string to,
                  std::function<void(const discovery::AddressWalkResult&)> found)
      : ProcessThread(owner, reports),
        platform_(platform),
        from_(std::move(from)),
        to_(std::move(to)),
        found_(std::move(found)) {}

 protected:
  void Work() override {
    // The walk has its own stop source; the progress callback passes the thread's stop request on
    // to it, so a stop is noticed only when the next address is reported.
    std::stop_source stop;
    discovery::AddressWalkResult walk = discovery::FindMachinesInRange(
        platform_, from_, to_, {}, stop.get_token(), [&](std::string_view address) {
          if (StopRequested()) stop.request_stop();
          PostMessage("Processing: <RED>\\\\" + std::string(address) + "</RED>");
        });
    // The walk result is moved into the posted closure together with a copy of found_, so the
    // thread's own members are not needed once it is posted.
    PostToOwner([found = found_, walk = std::move(walk)] { found(walk); });
  }

 private:
  platform::Platform& platform_;
  const std::string from_;
  const std::string to_;
  const std::function<void(const discovery::AddressWalkResult&)> found_;
};

}  // namespace

AddViaIpRangeWindow::AddViaIpRangeWindow(const MachineToolsContext& context, QWidget* parent)
    : ProcessedMachinesWindow(parent), context_(context) {
  setObjectName(QStringLiteral("TMachineAddMachinesViaIPRangeForm"));
  setWindowTitle(QStringLiteral("Add Machines via IP-Range"));
  // While the window is open, input to the program's other windows is blocked.
  setWindowModality(Qt::ApplicationModal);
  SetSource({{"ID", tables::FieldType::Integer, 0},
             {"ProviderName", tables::FieldType::String, 60},
             {"DomainName", tables::FieldType::String, 60},
             {"MachineName", tables::FieldType::String, 60}},
            {{"ID", QStringLiteral("ID")},
             {"ProviderName", QStringLiteral("Provider")},
             {"DomainName", QStringLiteral("Domain")},
             {"MachineName", QStringLiteral("Machine")}},
            {});
  topArea()->addWidget(new PageHeader("Add Machines via IP-Range",
                                      "Find machine names behind a range of addresses.", this));
  auto* choose = new QHBoxLayout;
  boxes_ = new ProviderDomainBoxes(this);
  choose->addWidget(boxes_, 1);
  range_ = new AddressRangeGroup(this);
  from_ = range_->from();
  to_ = range_->to();
  choose->addWidget(range_, 1);
  topArea()->addLayout(choose);
  getNames_ = new QPushButton(QStringLiteral("Get Host Name(s)"), this);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  buttonRow()->insertWidget(0, getNames_);
  // OK is inserted just before the row's last item, and "Get Host Name(s)" goes at the front of
  // the row.
  buttonRow()->insertWidget(buttonRow()->count() - 1, ok_);
  closeButton()->setText(QStringLiteral("&Cancel"));
  connect(getNames_, &QPushButton::clicked, this, &AddViaIpRangeWindow::GetHostNames);
  connect(ok_, &QPushButton::clicked, this, &AddViaIpRangeWindow::Ok);
  for (AddressBoxes* boxes : {from_, to_})
    connect(boxes, &AddressBoxes::changed, this, &AddViaIpRangeWindow::UpdateStates);
  connect(boxes_, &ProviderDomainBoxes::changed, this, &AddViaIpRangeWindow::UpdateStates);
  resize(720, 480);

  {
    const auto guard = context_.machines->Guard();
    boxes_->Fill(StartingChoice(
        *context_.platform, *context_.machines,
        context_.firstSelectedRecord ? context_.firstSelectedRecord() : std::nullopt));
  }
  // OK stays disabled until WorkFinished finds rows in the list.
  ok_->setEnabled(false);
  UpdateStates();
  if (boxes_->domainText().empty())
    boxes_->domain()->setFocus();
  else
    from_->box(0)->setFocus();
}

void AddViaIpRangeWindow::UpdateStates() {
  // The range can only be edited once provider and domain are complete; Get Host Names also needs
  // no running thread and a non-zero part at each end of the range.
  range_->setEnabled(boxes_->Complete());
  getNames_->setEnabled(!threadRunning() && from_->AnyNonZero() && to_->AnyNonZero());
}

void AddViaIpRangeWindow::GetHostNames() {
  if (threadRunning()) return;
  // An empty result means the range is usable; otherwise the message is shown with a full stop
  // appended.
  const std::string problem = discovery::CheckAddressRange(from_->Text(), to_->Text());
  if (!problem.empty()) {
    adminlib::ShowError(problem + ".");
    return;
  }
  // Results from an earlier walk are removed before the new one starts.
  list().EmptyTable();
  ok_->setEnabled(false);
  getNames_->setEnabled(false);
  requested_ = true;
  StartWork();
}

void AddViaIpRangeWindow::StartWork() {
  // The walk starts from its button, not when the window is shown.
  if (!requested_) return;
  requested_ = false;
  ProcessedMachinesWindow::StartWork();
}

std::unique_ptr<app::ProcessThread> AddViaIpRangeWindow::CreateThread() {
  // Both messages are reset for each walk, so text from an earlier run is not shown again.
  error_.clear();
  leftOut_.clear();
  // The provider and domain are copied now, so the rows carry the pair chosen when the walk
  // started, even if the boxes change later.
  const std::string provider = boxes_->providerText();
  const std::string domain = boxes_->domainText();
  return std::make_unique<HostNamesThread>(
      owner(), *this, *context_.platform, from_->Text(), to_->Text(),
      [this, provider, domain](const discovery::AddressWalkResult& walk) {
        // A failed walk keeps its error but still lists the machines it found.
        if (!walk.ok) error_ = walk.error;
        leftOut_ = discovery::LeftOutNamesText(walk.refused);
        tables::Table& table = list();
        for (const discovery::FoundMachine& found : walk.found) {
          table.Append();
          // The ID is the record count after Append, so for example the third machine found gets
          // ID 3.
          table.FieldByName("ID").SetAsInteger(static_cast<std::int32_t>(table.RecordCount()));
          table.FieldByName("ProviderName").SetAsString(provider);
          table.FieldByName("DomainName").SetAsString(domain);
          table.FieldByName("MachineName").SetAsString(found.machine);
        }
      });
}

void AddViaIpRangeWindow::WorkFinished() {
  ProcessedMachinesWindow::WorkFinished();
  // OK depends on whether the walk left any rows, and UpdateStates runs after the base class has
  // finished its own handling.
  ok_->setEnabled(!list().IsEmpty());
  UpdateStates();
  // The error is shown before the left-out names.
  if (!error_.empty()) adminlib::ShowError(error_);
  if (!leftOut_.empty()) adminlib::ShowInformation(leftOut_);
}

void AddViaIpRangeWindow::Ok() {
  tables::Table& table = list();
  if (table.IsEmpty()) return;
  // The rows carry the provider and domain the walk was started with.
  std::vector<discovery::FoundMachine> found;
  // Only the machine name is filled in each FoundMachine; the first member is left empty.
  for (std::size_t r = 0; r < table.RecordCount(); ++r)
    found.push_back({{}, table.TextAt(r, "MachineName")});
  {
    const auto guard = context_.machines->Guard();
    // The provider and domain for every name are taken from row 0.
    discovery::AppendFoundMachines(*context_.machines, table.TextAt(0, "ProviderName"),
                                   table.TextAt(0, "DomainName"), found, context_.now());
  }
  // rebuildTree is optional; the window closes whether or not it is set.
  if (context_.rebuildTree) context_.rebuildTree();
  close();
}

}  // namespace lw::app::ui
