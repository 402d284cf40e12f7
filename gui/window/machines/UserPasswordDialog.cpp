/*
 * Asks for a user name and a password in a dialog that stays on top and beeps each time it is
 * shown. OK is enabled only while both fields hold non-blank text; one lambda checks this on every
 * edit and once at start. The buttons come from MakeOkCancelButtons, and only their accepted
 * signal is connected here.
 */
#include "gui/window/machines/UserPasswordDialog.h"
#include "gui/widgets/OkCancelButtons.h"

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
  // Password echo mode hides the typed characters.
  password_->setEchoMode(QLineEdit::Password);
  form->addRow(QStringLiteral("&User Name"), user_);
  form->addRow(QStringLiteral("&Password"), password_);
  layout->addLayout(form);
  const widgets::OkCancelButtons buttons =
      widgets::MakeOkCancelButtons(*this, QStringLiteral("&OK"), QStringLiteral("&Cancel"));
  ok_ = buttons.ok;
  layout->addWidget(buttons.box);
  // Trimming means input made only of whitespace keeps OK disabled.
  const auto update = [this] {
    ok_->setEnabled(!user_->text().trimmed().isEmpty() && !password_->text().trimmed().isEmpty());
  };
  connect(user_, &QLineEdit::textChanged, this, update);
  connect(password_, &QLineEdit::textChanged, this, update);
  connect(buttons.box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // Run once so that OK starts disabled while both fields are empty.
  update();
  setMinimumWidth(300);
}

void UserPasswordDialog::showEvent(QShowEvent* event) {
  // The base handler runs first, then the beep, so the sound comes with every showing.
  QDialog::showEvent(event);
  QApplication::beep();
}

}  // namespace lw::app::ui
