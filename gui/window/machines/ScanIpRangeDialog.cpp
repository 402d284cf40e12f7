/*
 * Collects a provider, a domain, a first and a last address and a list of addresses to skip, then
 * starts the IP-range loader. UpdateStates is the one place where buttons and groups are enabled
 * or disabled, and every address edit, name edit, list selection change, add and delete leads to
 * it. AddIgnored has discovery::AddIgnoredAddress check the typed address and append it to a copy
 * of the list, then mirrors the result in the widget. Ok checks the names and the range before any
 * loader starts, then accepts.
 */
#include "gui/window/machines/ScanIpRangeDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "adminlib/MessageDialogs.h"
#include "discovery/loaders/TLoadViaIPRangeDataSetThread.h"
#include "discovery/ranges/AddressWalk.h"
#include "gui/window/PageHeader.h"
#include "gui/window/machines/ScanDomainDialog.h"

namespace lw::app::ui {

ScanIpRangeDialog::ScanIpRangeDialog(const MachineToolsContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("TRefreshViaIPRangeForm"));
  setWindowTitle(QStringLiteral("Scan Network via IP-Range"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(new PageHeader("Scan Network via IP-Range",
                                   "Find the machines behind a range of addresses.", this));
  auto* body = new QVBoxLayout;
  body->setContentsMargins(12, 8, 12, 4);
  boxes_ = new ProviderDomainBoxes(this);
  body->addWidget(boxes_);

  range_ = new AddressRangeGroup(this);
  // from_ and to_ are the range group's own address boxes, kept so UpdateStates and Ok can read
  // them directly.
  from_ = range_->from();
  to_ = range_->to();
  body->addWidget(range_);

  ignoreGroup_ = new QGroupBox(QStringLiteral("IPs to Ignore"), this);
  auto* ignoreLayout = new QVBoxLayout(ignoreGroup_);
  auto* ignoreRow = new QHBoxLayout;
  ignore_ = new AddressBoxes(ignoreGroup_);
  add_ = new QPushButton(QStringLiteral("&Add"), ignoreGroup_);
  delete_ = new QPushButton(QStringLiteral("De&lete"), ignoreGroup_);  // &D: &Domain
  ignoreRow->addWidget(ignore_, 1);
  ignoreRow->addWidget(add_);
  ignoreRow->addWidget(delete_);
  ignoreLayout->addLayout(ignoreRow);
  ignored_ = new QListWidget(ignoreGroup_);
  ignored_->setObjectName(QStringLiteral("lbIgnore"));
  ignored_->setMaximumHeight(100);
  ignoreLayout->addWidget(ignored_);
  body->addWidget(ignoreGroup_);
  layout->addLayout(body);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(12, 0, 12, 0);
  buttons->addStretch();
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(ok_, &QPushButton::clicked, this, &ScanIpRangeDialog::Ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(add_, &QPushButton::clicked, this, &ScanIpRangeDialog::AddIgnored);
  connect(delete_, &QPushButton::clicked, this, [this] {
    // Deletes the current item, which removes it from the list; with no current item this deletes
    // a null pointer and does nothing. UpdateStates then refreshes the Delete button.
    delete ignored_->currentItem();
    UpdateStates();
  });
  for (AddressBoxes* boxes : {from_, to_, ignore_})
    connect(boxes, &AddressBoxes::changed, this, &ScanIpRangeDialog::UpdateStates);
  connect(boxes_, &ProviderDomainBoxes::changed, this, &ScanIpRangeDialog::UpdateStates);
  connect(ignored_, &QListWidget::itemSelectionChanged, this, &ScanIpRangeDialog::UpdateStates);
  FillForScan(*boxes_, context_);
  UpdateStates();
  boxes_->domain()->setFocus();
}

void ScanIpRangeDialog::UpdateStates() {
  const bool named = boxes_->Complete();
  // The range and ignore groups are usable only once provider and domain hold text; Ok reports
  // missing names itself.
  range_->setEnabled(named);
  ignoreGroup_->setEnabled(named);
  // OK depends only on the two addresses: both must satisfy AnyNonZero. Whether the range holds an
  // address is left to CheckAddressRange in Ok.
  ok_->setEnabled(from_->AnyNonZero() && to_->AnyNonZero());
  add_->setEnabled(ignore_->AnyNonZero());
  // Delete needs a current item that is also selected, since a list widget can keep a current item
  // without a selection.
  delete_->setEnabled(ignored_->currentItem() != nullptr && ignored_->currentItem()->isSelected());
}

void ScanIpRangeDialog::AddIgnored() {
  std::vector<std::string> list;
  for (int i = 0; i < ignored_->count(); ++i)
    list.push_back(ignored_->item(i)->text().toStdString());
  // The list is copied from the widget so the new address is checked against the entries already
  // there; a nonempty result is the error text and leaves the widget unchanged.
  const std::string error = discovery::AddIgnoredAddress(list, ignore_->Text());
  if (!error.empty()) {
    adminlib::ShowError(error);
    return;
  }
  // On success the new entry is read as the last element, so this relies on AddIgnoredAddress
  // appending the address.
  ignored_->addItem(QString::fromStdString(list.back()));
  // Clears the boxes and puts focus on the first part, ready for the next address.
  ignore_->Reset();
  ignore_->box(0)->setFocus();
  UpdateStates();
}

void ScanIpRangeDialog::Ok() {
  if (!boxes_->Complete()) {
    adminlib::ShowError("Enter a provider and a domain for the machines found.");
    return;
  }
  const std::string first = from_->Text();
  const std::string last = to_->Text();
  // Checked before the scan replaces the table, so a mistyped range loses nothing.
  if (const std::string error = discovery::CheckAddressRange(first, last); !error.empty()) {
    // The checker's text is shown with a closing period added.
    adminlib::ShowError(error + ".");
    return;
  }
  // The ignored addresses go to the loader in list order and are moved into it.
  std::vector<std::string> ignored;
  for (int i = 0; i < ignored_->count(); ++i)
    ignored.push_back(ignored_->item(i)->text().toStdString());
  context_.startLoader(std::make_unique<discovery::TLoadViaIPRangeDataSetThread>(
      context_.LoaderContext(), boxes_->providerText(), boxes_->domainText(), first, last,
      std::move(ignored)));
  accept();
}

}  // namespace lw::app::ui
