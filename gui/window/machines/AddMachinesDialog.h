#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

#include "gui/window/machines/MachineToolsContext.h"
#include "gui/window/machines/ProviderDomainBoxes.h"

namespace lw::app::ui {

/// "Add Machine(s)": machine names typed one per line join the table as disconnected machines of
/// the chosen provider and domain. A name that exists already keeps the dialog open.
class AddMachinesDialog : public QDialog {
  Q_OBJECT

 public:
  AddMachinesDialog(const MachineToolsContext& context, QWidget* parent = nullptr);

  ProviderDomainBoxes* boxes() const { return boxes_; }
  QPlainTextEdit* names() const { return names_; }
  QPushButton* okButton() const { return ok_; }
  /// The records added by the last OK.
  const std::vector<std::int32_t>& added() const { return added_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateOk();
  void Ok();

  MachineToolsContext context_;
  ProviderDomainBoxes* boxes_;
  QPlainTextEdit* names_;
  QPushButton* ok_;
  std::vector<std::int32_t> added_;
};

}  // namespace lw::app::ui
