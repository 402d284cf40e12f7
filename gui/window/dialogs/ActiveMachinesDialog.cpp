/*
 * Lists the given machines in an in-memory table with an "Active" flag and echoes them on a worker
 * thread. Each answer is posted back to the owner thread, which sets that row's flag. Pinging
 * starts once, after the first show, and can be stopped or rerun with the ping button. While it
 * runs, OK and Cancel are disabled and every way of closing is refused. The echo timeout is read
 * from and written to the user preferences, clamped to 1500–5000 ms. `ActiveMachines` returns the
 * machines whose rows are flagged, in their original order.
 */
#include "gui/window/dialogs/ActiveMachinesDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <utility>

#include "discovery/Ping.h"
#include "discovery/QueueEcho.h"
#include "gui/window/PageHeader.h"

namespace lw::app::ui {
namespace {

// Bounds of the echo timeout, used both for the spin box range and for clamping the stored value.
constexpr int kMinTimeoutMs = 1500;
constexpr int kMaxTimeoutMs = 5000;

/// Echoes every given machine at once (one by one where the platform has no bulk echo) and marks
/// the ones that answer as their answers come, through the owner thread.
class PingThread : public ProcessThread {
 public:
  PingThread(OwnerThread& owner, ProcessReports& reports, platform::Platform& platform,
             std::vector<std::pair<std::size_t, std::string>> rows, std::uint32_t timeoutMs,
             tables::Table& table)
      : ProcessThread(owner, reports),
        platform_(platform),
        rows_(std::move(rows)),
        timeoutMs_(timeoutMs),
        table_(table) {}

 protected:
  void Work() override {
    std::vector<std::string> names;
    for (const auto& [row, name] : rows_)
      names.push_back(name);
    // `answered` indexes `names`, which holds `rows_` in the same order, so
    // `rows_[answered].first` is that machine's table row.
    discovery::EchoEach(
        platform_, names, timeoutMs_,
        [this](std::size_t answered) {
          // The table is written only on the owner thread. The posted step repeats the bound check
          // in case the table has fewer rows by then.
          PostToOwner([this, row = rows_[answered].first] {
            if (row >= table_.RecordCount()) return;
            // Moving the cursor is needed because the field setter writes the current record.
            table_.MoveTo(row);
            table_.FieldByName("Active").SetAsBoolean(true);
          });
        },
        [this] { return StopRequested(); });
  }

 private:
  platform::Platform& platform_;
  std::vector<std::pair<std::size_t, std::string>> rows_;
  std::uint32_t timeoutMs_;
  tables::Table& table_;
};

int StoredTimeout(platform::Preferences* preferences) {
  // With no preference, the default of 10 is clamped up to 1500 ms.
  int value = 10;
  platform::RegData data;
  if (preferences &&
      preferences->QueryValue(kUserPrefsKey, kPingTimeoutValue, &data) == platform::kErrorSuccess) {
    if (data.type == platform::RegType::Dword && data.bytes.size() >= 4) {
      // A DWORD is read little-endian: bytes 0xC4 0x09 0 0 give 2500.
      value = static_cast<int>(data.bytes[0] | (data.bytes[1] << 8) | (data.bytes[2] << 16) |
                               (static_cast<unsigned>(data.bytes[3]) << 24));
    } else if (data.type == platform::RegType::Sz) {
      std::string text(data.bytes.begin(), data.bytes.end());
      // Text is cut at its first NUL, as `StoreTimeout` writes one. If `from_chars` finds no
      // digits, `value` keeps its prior value.
      text = text.substr(0, text.find('\0'));
      std::from_chars(text.data(), text.data() + text.size(), value);
    }
  }
  return std::clamp(value, kMinTimeoutMs, kMaxTimeoutMs);
}

}  // namespace

ActiveMachinesDialog::ActiveMachinesDialog(platform::Platform& platform,
                                           std::vector<TreeMachine> machines, QWidget* parent)
    : QDialog(parent),
      platform_(platform),
      machines_(std::move(machines)),
      table_({{"ID", tables::FieldType::Integer, 0},
              {"Active", tables::FieldType::Boolean, 0},
              {"MachineName", tables::FieldType::String, 80}}) {
  setWindowTitle(QStringLiteral("Add Active Machines to Queue"));
  // Row i gets ID i and `machines_[i]`'s name, so a row index maps straight back to its machine.
  for (std::size_t i = 0; i < machines_.size(); ++i) {
    table_.Append();
    table_.FieldByName("ID").SetAsInteger(static_cast<std::int32_t>(i));
    table_.FieldByName("Active").SetAsBoolean(false);
    table_.FieldByName("MachineName").SetAsString(machines_[i].machine);
  }
  if (!table_.IsEmpty()) table_.First();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(new PageHeader("Add Active Machines to Queue",
                                   "Add all active and online machines to machine queue.", this));
  grid_ = new QTableView(this);
  model_ = new widgets::TableModel(
      table_,
      {{"Active", QStringLiteral("Active"), true}, {"MachineName", QStringLiteral("Machine")}},
      grid_);
  grid_->setModel(model_);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(8, 4, 8, 0);
  body->addWidget(grid_);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Time out"), this));
  timeout_ = new QSpinBox(this);
  timeout_->setRange(kMinTimeoutMs, kMaxTimeoutMs);
  timeout_->setSingleStep(100);
  timeout_->setSuffix(QStringLiteral(" ms"));
  timeout_->setValue(StoredTimeout(platform_.preferences.get()));
  row->addWidget(timeout_);
  row->addStretch();
  ping_ = new QPushButton(QStringLiteral("Ping again..."), this);
  ok_ = new QPushButton(QStringLiteral("&OK"), this);
  cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
  row->addWidget(ping_);
  row->addWidget(ok_);
  row->addWidget(cancel_);
  body->addLayout(row);
  layout->addLayout(body);
  resize(420, 360);
  connect(timeout_, &QSpinBox::editingFinished, this, &ActiveMachinesDialog::StoreTimeout);
  connect(ping_, &QPushButton::clicked, this, &ActiveMachinesDialog::PingClicked);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // OK stays disabled until a finished run has flagged at least one machine.
  ok_->setEnabled(false);
}

ActiveMachinesDialog::~ActiveMachinesDialog() {
  thread_.reset();
  // The table is a member and is destroyed before the QDialog base deletes child widgets. The grid
  // and its model are therefore deleted here, while the table still exists.
  delete grid_;  // its model observes the table, which goes first
}

void ActiveMachinesDialog::StoreTimeout() {
  if (!platform_.preferences) return;
  const std::string text = std::to_string(timeout_->value());
  // Stored as NUL-terminated text: 2500 becomes the bytes "2500" followed by a zero.
  platform::RegData value{platform::RegType::Sz, {text.begin(), text.end()}};
  value.bytes.push_back(0);
  platform_.preferences->SetValue(kUserPrefsKey, kPingTimeoutValue, value);
}

void ActiveMachinesDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started_) return;
  started_ = true;
  // Only the first show starts pinging. The zero-delay timer lets the dialog appear before the
  // wait cursor and the run begin.
  QTimer::singleShot(0, this, &ActiveMachinesDialog::StartPinging);
}

void ActiveMachinesDialog::StartPinging() {
  if (pinging()) return;
  std::vector<std::pair<std::size_t, std::string>> rows;
  for (std::size_t r = 0; r < table_.RecordCount(); ++r) {
    const tables::Value& active = table_.ValueAt(r, table_.FieldIndex("Active"));
    // Rows already flagged are skipped, so "Ping again..." echoes only the machines that have not
    // yet answered.
    if (std::holds_alternative<bool>(active) && std::get<bool>(active)) continue;
    rows.emplace_back(r, table_.TextAt(r, "MachineName"));
  }
  ProcessReports& reports = *this;
  thread_ = std::make_unique<PingThread>(owner_, reports, platform_, std::move(rows),
                                         static_cast<std::uint32_t>(timeout_->value()), table_);
  // The override cursor set here is restored in `ProcessFinished`; each start is paired with
  // exactly one restore.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ok_->setEnabled(false);
  cancel_->setEnabled(false);
  ping_->setText(QStringLiteral("Stop Pinging"));
  QPalette red = ping_->palette();
  red.setColor(QPalette::ButtonText, Qt::red);
  ping_->setPalette(red);
  thread_->Start();
}

void ActiveMachinesDialog::PingClicked() {
  if (pinging())
    thread_->RequestStop();  // it finishes the machine in progress
  else
    StartPinging();
}

void ActiveMachinesDialog::ProcessFinished() {
  // The posted answers have already written the table, so the grid is refreshed from it after the
  // thread is joined.
  thread_->Join();
  model_->Refresh();
  ok_->setEnabled(!ActiveMachines().empty());
  // The echo answers left the cursor on the last flagged row; it is put back on the first record.
  if (!table_.IsEmpty()) table_.First();
  ping_->setText(QStringLiteral("Ping again..."));
  ping_->setPalette(palette());
  cancel_->setEnabled(true);
  QApplication::restoreOverrideCursor();
}

std::vector<TreeMachine> ActiveMachinesDialog::ActiveMachines() const {
  std::vector<TreeMachine> active;
  const std::size_t field = table_.FieldIndex("Active");
  // Bounded by both sizes, and row r is `machines_[r]` because the rows were appended in machine
  // order.
  for (std::size_t r = 0; r < table_.RecordCount() && r < machines_.size(); ++r) {
    const tables::Value& value = table_.ValueAt(r, field);
    if (std::holds_alternative<bool>(value) && std::get<bool>(value))
      active.push_back(machines_[r]);
  }
  return active;
}

void ActiveMachinesDialog::done(int result) {
  // The ping thread reports into this dialog's table: it must end first.
  if (pinging()) return;
  QDialog::done(result);
}

void ActiveMachinesDialog::closeEvent(QCloseEvent* event) {
  // The title bar and Escape are refused the same way as `done` while the thread runs.
  if (pinging()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace lw::app::ui
