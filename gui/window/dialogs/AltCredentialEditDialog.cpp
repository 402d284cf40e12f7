/*
 * One dialog object serves both adding and editing rows of the alternate-credentials table. Add
 * and Edit set adding_, fill the boxes, and run the dialog modally. Ok passes Input() to the
 * engine's add or edit rule, which decides the message, the box to focus, and whether to close.
 * "&OK" is enabled only while AltCredentialOkEnabled accepts the three required boxes, rechecked
 * on each change. The password box is cleared after each run.
 */
#include "gui/window/dialogs/AltCredentialEditDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "adminlib/MessageDialogs.h"
#include "engine/credentials/AltCredentials.h"
#include "gui/widgets/OkCancelButtons.h"
#include "gui/window/PageHeader.h"
#include "gui/window/dialogs/CredentialEdits.h"

namespace lw::app::ui {

AltCredentialEditDialog::AltCredentialEditDialog(tables::Table& tbAltCredentials, QWidget* parent)
    : QDialog(parent), table_(tbAltCredentials) {
  setObjectName(QStringLiteral("TMachineAlternateCredentialsAdd"));
  setWindowTitle(QStringLiteral("Add/Edit Alternate Credentials"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(new PageHeader(QStringLiteral("Add/Edit Alternate Credential"),
                                   QStringLiteral("Add/Edit alternate credential * required "
                                                  "fields."),
                                   this));
  auto* form = new QFormLayout;
  form->setContentsMargins(12, 8, 12, 4);
  const CredentialEdits edits = MakeCredentialEdits(this);
  domain_ = edits.domain;
  userName_ = edits.userName;
  password_ = edits.password;
  // MakeCredentialEdits sets no length for the password, so the engine's limit is applied here.
  password_->setMaxLength(static_cast<int>(engine::kMaxAltCredentialPasswordLength));
  description_ = new QLineEdit(this);
  description_->setObjectName(QStringLiteral("edDescription"));
  description_->setMaxLength(255);
  domainLabel_ = new QLabel(QStringLiteral("* Domain/Workgroup"), this);
  form->addRow(domainLabel_, domain_);
  form->addRow(QStringLiteral("* UserName"), userName_);
  form->addRow(QStringLiteral("* Password"), password_);
  form->addRow(QStringLiteral("Description"), description_);
  layout->addLayout(form);
  const widgets::OkCancelButtons buttons =
      widgets::MakeOkCancelButtons(*this, QStringLiteral("&OK"), QStringLiteral("&Cancel"));
  ok_ = buttons.ok;
  cancel_ = buttons.cancel;
  buttons.box->setContentsMargins(12, 0, 12, 0);
  layout->addWidget(buttons.box);

  // Description is optional, so it does not take part in enabling "&OK".
  for (QLineEdit* required : {domain_, userName_, password_}) {
    connect(required, &QLineEdit::textChanged, this,
            [this] { ok_->setEnabled(engine::AltCredentialOkEnabled(Input())); });
  }
  // Accepted goes to Ok, not accept, so an engine refusal keeps the dialog open.
  connect(buttons.box, &QDialogButtonBox::accepted, this, &AltCredentialEditDialog::Ok);
  setMinimumWidth(380);
}

// The fields follow AltCredentialInput's order: domain, user name, password, description.
engine::AltCredentialInput AltCredentialEditDialog::Input() const {
  return {domain_->text().toStdString(), userName_->text().toStdString(),
          password_->text().toStdString(), description_->text().toStdString()};
}

void AltCredentialEditDialog::Fill(const engine::AltCredentialInput& input) {
  domain_->setText(QString::fromStdString(input.domain));
  userName_->setText(QString::fromStdString(input.userName));
  password_->setText(QString::fromStdString(input.password));
  description_->setText(QString::fromStdString(input.description));
}

bool AltCredentialEditDialog::Add() {
  adding_ = true;
  // Filling with a default-constructed input empties all four boxes.
  Fill({});
  ok_->setText(QStringLiteral("&Add"));
  // A new row starts with "&Add" disabled until the required boxes accept it.
  ok_->setEnabled(false);
  domain_->setEnabled(true);
  domainLabel_->setEnabled(true);
  domain_->setFocus();
  const bool added = exec() == QDialog::Accepted;
  password_->clear();  // the password stays in memory no longer than needed
  return added;
}

bool AltCredentialEditDialog::Edit() {
  adding_ = false;
  // The boxes show the table's current row; the domain is then disabled, so an edit cannot change
  // which domain the row belongs to.
  Fill(engine::ReadCurrentAltCredential(table_));
  ok_->setText(QStringLiteral("&Edit"));
  // The enabled state is taken from the row's own values, so a complete row can be confirmed at
  // once.
  ok_->setEnabled(engine::AltCredentialOkEnabled(Input()));
  domain_->setEnabled(false);
  domainLabel_->setEnabled(false);
  userName_->setFocus();
  const bool edited = exec() == QDialog::Accepted;
  password_->clear();
  return edited;
}

void AltCredentialEditDialog::Ok() {
  const engine::AltCredentialOutcome outcome = adding_ ? engine::AddAltCredential(table_, Input())
                                                       : engine::EditAltCredential(table_, Input());
  // The message comes before the focus move, so after it closes the offending box is ready for
  // typing.
  if (!outcome.message.empty()) adminlib::ShowError(outcome.message);
  switch (outcome.focus) {
    case engine::AltCredentialFocus::Domain:
      domain_->setFocus();
      break;
    case engine::AltCredentialFocus::UserName:
      userName_->setFocus();
      break;
    case engine::AltCredentialFocus::Password:
      password_->setFocus();
      break;
    case engine::AltCredentialFocus::None:
      break;
  }
  // When the outcome does not close, the dialog stays open with the typed values intact.
  if (outcome.close) accept();
}

}  // namespace lw::app::ui
