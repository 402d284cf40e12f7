#pragma once

#include <QDialog>
#include <QPushButton>

#include "gui/window/machines/MachineToolsContext.h"
#include "gui/window/machines/ProviderDomainBoxes.h"

namespace lw::app::ui {

/// "Scan Specific Domain": OK starts the scan of the provider's domain typed or chosen.
class ScanDomainDialog : public QDialog {
  Q_OBJECT

 public:
  ScanDomainDialog(const MachineToolsContext& context, QWidget* parent = nullptr);

  ProviderDomainBoxes* boxes() const { return boxes_; }
  QPushButton* okButton() const { return ok_; }

 private:
  void Ok();

  MachineToolsContext context_;
  ProviderDomainBoxes* boxes_;
  QPushButton* ok_;
};

/// The provider and domain boxes of a scan dialog: the table's names, the network's own
/// provider and an empty domain.
void FillForScan(ProviderDomainBoxes& boxes, const MachineToolsContext& context);

}  // namespace lw::app::ui
