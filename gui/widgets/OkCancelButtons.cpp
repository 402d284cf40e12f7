/*
 * Builds a dialog's OK/Cancel button box parented to the dialog, so it is deleted with the dialog,
 * and returns the box with both buttons.
 */
#include "gui/widgets/OkCancelButtons.h"

#include <QDialog>

namespace lw::widgets {

OkCancelButtons MakeOkCancelButtons(QDialog& dialog, const QString& okText,
                                    const QString& cancelText) {
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  // Both flags were passed, so both buttons exist and their texts can be set without null checks.
  OkCancelButtons buttons{box, box->button(QDialogButtonBox::Ok),
                          box->button(QDialogButtonBox::Cancel)};
  buttons.ok->setText(okText);
  buttons.cancel->setText(cancelText);
  buttons.ok->setDefault(true);
  QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

}  // namespace lw::widgets
