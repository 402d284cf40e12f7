#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include "gui/window/machines/AddressBoxes.h"
#include "gui/window/machines/MachineToolsContext.h"
#include "gui/window/machines/ProviderDomainBoxes.h"

namespace lw::app::ui {

/// "Scan Network via IP-Range": provider, domain, a first and a last address and addresses to
/// ignore. OK starts the scan, whose machines replace the table; a range that holds no address
/// is refused here, before anything changes.
class ScanIpRangeDialog : public QDialog {
  Q_OBJECT

 public:
  ScanIpRangeDialog(const MachineToolsContext& context, QWidget* parent = nullptr);

  ProviderDomainBoxes* boxes() const { return boxes_; }
  AddressBoxes* from() const { return from_; }
  AddressBoxes* to() const { return to_; }
  AddressBoxes* ignore() const { return ignore_; }
  QListWidget* ignored() const { return ignored_; }
  QPushButton* addIgnoredButton() const { return add_; }
  QPushButton* deleteIgnoredButton() const { return delete_; }
  QPushButton* okButton() const { return ok_; }
  QGroupBox* rangeGroup() const { return range_; }
  QGroupBox* ignoreGroup() const { return ignoreGroup_; }

 private:
  void UpdateStates();
  void AddIgnored();
  void Ok();

  MachineToolsContext context_;
  ProviderDomainBoxes* boxes_;
  AddressRangeGroup* range_;
  QGroupBox* ignoreGroup_;
  AddressBoxes* from_;
  AddressBoxes* to_;
  AddressBoxes* ignore_;
  QListWidget* ignored_;
  QPushButton* add_;
  QPushButton* delete_;
  QPushButton* ok_;
};

}  // namespace lw::app::ui
