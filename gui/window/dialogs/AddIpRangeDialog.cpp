/*
 * A dialog that takes a first and last dotted address and a domain, then on "&Add Range" appends
 * one machine-queue row per address that WalkAddressRange yields. A validator on each address box
 * and the event filter keep a half-typed address from being left behind. AddRange refuses empty or
 * unwalkable ranges before it touches the queue, then optionally empties it and leaves the cursor
 * on the first row.
 */
#include "gui/window/dialogs/AddIpRangeDialog.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "adminlib/MessageDialogs.h"
#include "app/queue/AddressRange.h"
#include "app/queue/MachineQueueRules.h"
#include "app/results/RunTables.h"
#include "gui/window/PageHeader.h"

namespace lw::app::ui {

AddIpRangeDialog::AddIpRangeDialog(tables::Table& queue, QWidget* parent)
    : QDialog(parent), queue_(queue) {
  setObjectName(QStringLiteral("TMachineAddIPToQueue"));
  setWindowTitle(QStringLiteral("Add IP's Address Range to Queue"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(
      new PageHeader("Add IP Address Range", "Add ip address to machine queue.", this));
  auto* form = new QFormLayout;
  form->setContentsMargins(12, 8, 12, 4);
  const QRegularExpression pattern(QStringLiteral("\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}"));
  from_ = new QLineEdit(this);
  to_ = new QLineEdit(this);
  for (QLineEdit* edit : {from_, to_}) {
    edit->setValidator(new QRegularExpressionValidator(pattern, edit));
    edit->setPlaceholderText(QStringLiteral("0.0.0.0"));
    // The filter runs on this dialog, so eventFilter sees each box's focus-out.
    edit->installEventFilter(this);
  }
  from_->setObjectName(QStringLiteral("edIPFrom"));
  to_->setObjectName(QStringLiteral("edIPTo"));
  form->addRow(QStringLiteral("IP From:"), from_);
  form->addRow(QStringLiteral("IP To:"), to_);
  domain_ = new QLineEdit(QStringLiteral("DEFAULT"), this);
  form->addRow(QStringLiteral("Domain (Any name is allowed)"), domain_);
  empty_ = new QCheckBox(QStringLiteral("&Empty Machine Queue before Add"), this);
  form->addRow(QString(), empty_);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(12, 0, 12, 0);
  buttons->addStretch();
  add_ = new QPushButton(QStringLiteral("&Add Range"), this);
  add_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
  buttons->addWidget(add_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(add_, &QPushButton::clicked, this, &AddIpRangeDialog::AddRange);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

bool AddIpRangeDialog::eventFilter(QObject* watched, QEvent* event) {
  // An address field cannot be left while it holds a partial address.
  auto* edit = qobject_cast<QLineEdit*>(watched);
  // An empty box may be left, and text like "10.0" is only intermediate for the validator, so only
  // a non-empty, incomplete address holds the focus; nothing is forced while the dialog is hidden.
  if (edit && event->type() == QEvent::FocusOut && !edit->text().isEmpty() &&
      !edit->hasAcceptableInput() && isVisible()) {
    // Focus is taken back on the next event-loop pass, after Qt finishes the focus change under
    // way; the event still passes on unconsumed.
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
  }
  return QDialog::eventFilter(watched, event);
}

void AddIpRangeDialog::AddRange() {
  // The validator lets an empty box through, so emptiness is checked here.
  if (from_->text().isEmpty() || to_->text().isEmpty()) {
    adminlib::ShowError("Not a valid Range!");
    return;
  }
  const AddressRange range =
      WalkAddressRange(from_->text().toStdString(), to_->text().toStdString());
  // A non-empty error means the range was refused, and the queue is left as it was.
  if (!range.error.empty()) {
    adminlib::ShowError(range.error + ".");
    return;
  }
  // An empty domain box stores kDefaultDomain instead of an empty domain.
  const std::string domain =
      domain_->text().isEmpty() ? std::string(kDefaultDomain) : domain_->text().toStdString();
  {
    tables::ControlsDisabled quiet(queue_);
    if (empty_->isChecked()) queue_.EmptyTable();
    for (const std::string& address : range.addresses)
      AppendQueueRow(queue_, kWindowsNetworkProvider, domain, address);
    // The cursor goes to the first row only when at least one row exists.
    if (!queue_.IsEmpty()) queue_.First();
  }
  accept();
}

}  // namespace lw::app::ui
