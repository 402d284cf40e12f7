#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>

namespace lw::widgets {

/// A dialog's OK and Cancel row, in the platform's order with OK as the default button; Cancel
/// rejects the dialog, OK does what the caller connects to `box->accepted`.
struct OkCancelButtons {
  QDialogButtonBox* box;
  QPushButton* ok;
  QPushButton* cancel;
};
OkCancelButtons MakeOkCancelButtons(QDialog& dialog, const QString& okText = QStringLiteral("OK"),
                                    const QString& cancelText = QStringLiteral("Cancel"));

}  // namespace lw::widgets
