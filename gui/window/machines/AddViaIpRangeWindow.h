#pragma once

#include <QGroupBox>
#include <QPushButton>

#include "gui/widgets/ProcessedMachinesWindow.h"
#include "gui/window/machines/AddressBoxes.h"
#include "gui/window/machines/MachineToolsContext.h"
#include "gui/window/machines/ProviderDomainBoxes.h"

namespace lw::app::ui {

/// "Add Machines via IP-Range": looks up the names behind a range of addresses into a list to
/// review; OK adds the machines the table lacks as disconnected machines.
class AddViaIpRangeWindow : public widgets::ProcessedMachinesWindow {
  Q_OBJECT

 public:
  AddViaIpRangeWindow(const MachineToolsContext& context, QWidget* parent = nullptr);

  ProviderDomainBoxes* boxes() const { return boxes_; }
  AddressBoxes* from() const { return from_; }
  AddressBoxes* to() const { return to_; }
  QPushButton* getNamesButton() const { return getNames_; }
  QPushButton* okButton() const { return ok_; }
  tables::Table& list() { return *sourceTable(); }

  /// "Get Host Name(s)".
  void GetHostNames();

 protected:
  std::unique_ptr<app::ProcessThread> CreateThread() override;
  void StartWork() override;
  void WorkFinished() override;

 private:
  void UpdateStates();
  void Ok();

  MachineToolsContext context_;
  ProviderDomainBoxes* boxes_;
  AddressRangeGroup* range_;
  AddressBoxes* from_;
  AddressBoxes* to_;
  QPushButton* getNames_;
  QPushButton* ok_;
  bool requested_ = false;
  std::string error_;
  std::string leftOut_;  // names the walk refused, told when it ends
};

}  // namespace lw::app::ui
