/*
 * Asks for a provider and a domain and, on OK, starts a specific-domain loader thread over the
 * context's table. FillForScan, which the IP-range dialog also uses, seeds the boxes. The OK
 * button follows Complete on every change, and Ok checks Complete again before anything starts.
 * The dialog accepts after handing the loader to startLoader.
 */
#include "gui/window/machines/ScanDomainDialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "adminlib/NetConnections.h"
#include "discovery/loaders/TLoadDomainDataSetThread.h"
#include "gui/window/PageHeader.h"

namespace lw::app::ui {

void FillForScan(ProviderDomainBoxes& boxes, const MachineToolsContext& context) {
  discovery::ProviderDomainChoice choice;
  {
    // The guard is held only while the names are read from the table.
    const auto guard = context.machines->Guard();
    choice = StartingChoice(*context.platform, *context.machines, std::nullopt);
  }
  // The starting choice's own provider and domain are overwritten with the network's provider and
  // an empty domain, so the user must type or pick a domain.
  choice.provider = adminlib::GetLanmanProviderName(*context.platform);
  choice.domain.clear();
  boxes.Fill(choice);
}

ScanDomainDialog::ScanDomainDialog(const MachineToolsContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("TRefreshSpecificDomainForm"));
  setWindowTitle(QStringLiteral("Scan Specific Domain"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(
      new PageHeader("Scan Specific Domain", "Scan the machines of one domain.", this));
  boxes_ = new ProviderDomainBoxes(this);
  boxes_->setContentsMargins(12, 8, 12, 4);
  layout->addWidget(boxes_);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(12, 0, 12, 0);
  buttons->addStretch();
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &ScanDomainDialog::Ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(boxes_, &ProviderDomainBoxes::changed, this,
          [this] { ok_->setEnabled(boxes_->Complete()); });
  FillForScan(*boxes_, context_);
  // Set once after filling; with the empty domain from FillForScan, OK starts disabled.
  ok_->setEnabled(boxes_->Complete());
  boxes_->domain()->setFocus();
}

void ScanDomainDialog::Ok() {
  if (!boxes_->Complete()) return;
  // The loader gets a LoaderContext built at this moment, with the option mask as it is now.
  context_.startLoader(std::make_unique<discovery::TLoadSpecificDomainDataSetThread>(
      context_.LoaderContext(), boxes_->providerText(), boxes_->domainText()));
  accept();
}

}  // namespace lw::app::ui
