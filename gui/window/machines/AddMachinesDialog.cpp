/*
 * Adds machines by name to the machine table. A provider and domain pair is preset from the first
 * selected record, and names are typed into a text box. UpdateOk enables OK only when
 * ManualEntryComplete accepts the names, provider and domain, and it reruns on every change to
 * either. Ok checks the names with CheckManualEntry and appends each accepted one under the
 * table's guard. It then reports the new records through recordsChanged and closes; when the check
 * fails, its message is shown and the dialog stays open.
 */
#include "gui/window/machines/AddMachinesDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "adminlib/MessageDialogs.h"
#include "discovery/ranges/ManualEntry.h"
#include "gui/widgets/OkCancelButtons.h"
#include "gui/window/PageHeader.h"

namespace lw::app::ui {

AddMachinesDialog::AddMachinesDialog(const MachineToolsContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("TMachineAddMachinesForm"));
  setWindowTitle(QStringLiteral("Add Machine(s)"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(new PageHeader("Add Machine(s)", "Add machines by name to the tree.", this));
  auto* body = new QVBoxLayout;
  body->setContentsMargins(12, 8, 12, 4);
  boxes_ = new ProviderDomainBoxes(this);
  body->addWidget(boxes_);
  body->addWidget(new QLabel(QStringLiteral("Enter names for the new Machine(s)"), this));
  names_ = new QPlainTextEdit(this);
  names_->setObjectName(QStringLiteral("mmNames"));
  names_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Key presses in names_ pass through eventFilter before the text box sees them.
  names_->installEventFilter(this);
  body->addWidget(names_, 1);
  layout->addLayout(body, 1);
  const widgets::OkCancelButtons buttons = widgets::MakeOkCancelButtons(*this);
  ok_ = buttons.ok;
  buttons.box->setContentsMargins(12, 0, 12, 0);
  layout->addWidget(buttons.box);
  // accepted goes to Ok rather than accept, so the dialog only closes after the names were added.
  connect(buttons.box, &QDialogButtonBox::accepted, this, &AddMachinesDialog::Ok);
  connect(boxes_, &ProviderDomainBoxes::changed, this, &AddMachinesDialog::UpdateOk);
  connect(names_, &QPlainTextEdit::textChanged, this, &AddMachinesDialog::UpdateOk);
  resize(380, 360);

  {
    // The guard is held only for this block, while StartingChoice reads the machine table.
    const auto guard = context_.machines->Guard();
    boxes_->Fill(StartingChoice(
        *context_.platform, *context_.machines,
        context_.firstSelectedRecord ? context_.firstSelectedRecord() : std::nullopt));
  }
  UpdateOk();
  // Focus goes to the domain box when no domain was preset, and to the names otherwise; the
  // zero-delay timer applies it once the event loop runs, after the dialog is shown.
  QWidget* focus = boxes_->domainText().empty() ? static_cast<QWidget*>(boxes_->domain()) : names_;
  QTimer::singleShot(0, focus, [focus] { focus->setFocus(); });
}

bool AddMachinesDialog::eventFilter(QObject* watched, QEvent* event) {
  // Typed letters become upper case; pasted text stays as it is.
  if (watched == names_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Only a single key from 'a' to 'z' is changed; TypedNameCharacter gives the character
    // inserted, and returning true drops the original press.
    if (text.size() == 1 && text[0] >= QLatin1Char('a') && text[0] <= QLatin1Char('z')) {
      const char upper = discovery::TypedNameCharacter(static_cast<char>(text[0].toLatin1()));
      names_->insertPlainText(QString(QLatin1Char(upper)));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void AddMachinesDialog::UpdateOk() {
  ok_->setEnabled(discovery::ManualEntryComplete(names_->toPlainText().toStdString(),
                                                 boxes_->providerText(), boxes_->domainText()));
}

void AddMachinesDialog::Ok() {
  const std::string provider = boxes_->providerText();
  const std::string domain = boxes_->domainText();
  discovery::ManualEntryCheck check;
  // added_ is cleared at each OK, so it holds only this attempt's records and stays empty when the
  // check fails.
  added_.clear();
  {
    const auto guard = context_.machines->Guard();
    // The check and the appends share one guard, so the table cannot change between them.
    check = discovery::CheckManualEntry(*context_.machines, provider, domain,
                                        names_->toPlainText().toStdString());
    // All records added by one OK get the same timestamp.
    const double now = context_.now();
    if (check.ok()) {
      for (const std::string& name : check.names)
        added_.push_back(
            discovery::AppendManualMachine(*context_.machines, provider, domain, name, now));
    }
  }
  if (!check.ok()) {
    adminlib::ShowInformation(check.message, check.caption);
    return;
  }
  // recordsChanged is optional; when set, it receives the ids of exactly the records added by this
  // OK.
  if (context_.recordsChanged) context_.recordsChanged(added_);
  accept();
}

}  // namespace lw::app::ui
