#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace lw::app::ui {

/// "Enter Credentials": a user name and a password for one use; nothing is stored.
class UserPasswordDialog : public QDialog {
  Q_OBJECT

 public:
  explicit UserPasswordDialog(QWidget* parent = nullptr);

  QLineEdit* userName() const { return user_; }
  QLineEdit* password() const { return password_; }
  QPushButton* okButton() const { return ok_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* user_;
  QLineEdit* password_;
  QPushButton* ok_;
};

}  // namespace lw::app::ui
