#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/credentials/AltCredentialRules.h"

namespace lw::app::ui {

/// "Add/Edit Alternate Credentials": one domain's user name, password and description. The
/// password is typed into a masked box and never shown.
class AltCredentialEditDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AltCredentialEditDialog(tables::Table& tbAltCredentials, QWidget* parent = nullptr);

  /// "&Add": empty fields; true when a row was appended.
  bool Add();
  /// "&Edit" of the current row: its domain cannot be changed; true when the row was written.
  bool Edit();

  QLineEdit* domain() const { return domain_; }
  QLabel* domainLabel() const { return domainLabel_; }
  QLineEdit* userName() const { return userName_; }
  QLineEdit* password() const { return password_; }
  QLineEdit* description() const { return description_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  engine::AltCredentialInput Input() const;
  void Fill(const engine::AltCredentialInput& input);
  void Ok();

  tables::Table& table_;
  bool adding_ = true;
  QLabel* domainLabel_;
  QLineEdit* domain_;
  QLineEdit* userName_;
  QLineEdit* password_;
  QLineEdit* description_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace lw::app::ui
