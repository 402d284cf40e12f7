#include "app/ui/machines/UserPasswordDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace lw::app::ui {

UserPasswordDialog::UserPasswordDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TUserPasswordForm"));
  setWindowTitle(QStringLiteral("Enter Credentials"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  user_ = new QLineEdit(this);
  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  form->addRow(QStringLiteral("&User Name"), user_);
  form->addRow(QStringLiteral("&Password"), password_);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ok_ = new QPushButton(QStringLiteral("&OK"), this);
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  const auto update = [this] {
    ok_->setEnabled(!user_->text().trimmed().isEmpty() && !password_->text().trimmed().isEmpty());
  };
  connect(user_, &QLineEdit::textChanged, this, update);
  connect(password_, &QLineEdit::textChanged, this, update);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  update();
  setMinimumWidth(300);
}

void UserPasswordDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QApplication::beep();
}

}  // namespace lw::app::ui
