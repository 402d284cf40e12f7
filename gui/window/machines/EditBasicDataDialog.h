#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <vector>

#include "gui/window/machines/MachineToolsContext.h"

namespace lw::app::ui {

/// "Edit Basic Data": the stored details of one machine; only fields that hold a value can be
/// changed. OK writes the record and shows the machine anew in the tree.
class EditBasicDataDialog : public QDialog {
  Q_OBJECT

 public:
  EditBasicDataDialog(const MachineToolsContext& context, std::int32_t id,
                      QWidget* parent = nullptr);

  /// One editor per detail field, in the order of the Basic page.
  const std::vector<QLineEdit*>& editors() const { return editors_; }
  QPlainTextEdit* installedApps() const { return apps_; }
  QPushButton* okButton() const { return ok_; }

 private:
  void Ok();

  MachineToolsContext context_;
  std::int32_t id_;
  std::vector<QLineEdit*> editors_;
  QPlainTextEdit* apps_;
  QPushButton* ok_;
};

}  // namespace lw::app::ui
