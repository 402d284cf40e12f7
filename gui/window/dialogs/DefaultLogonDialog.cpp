/*
 * Edits the single stored default logon. Prepare loads it into saved_ and fills domain, user name
 * and method, but never the password. Save builds a credential from the boxes, keeps the stored
 * password when the same user and domain are given without one, checks and saves it, then wipes
 * the password copy. Remove deletes the stored logon and forgets saved_. Open runs Prepare then
 * the dialog modally.
 */
#include "gui/window/dialogs/DefaultLogonDialog.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "adminlib/MessageDialogs.h"
#include "engine/credentials/AltCredentialRules.h"
#include "engine/credentials/SealedText.h"
#include "gui/widgets/OkCancelButtons.h"
#include "gui/window/PageHeader.h"
#include "gui/window/dialogs/CredentialEdits.h"

namespace lw::app::ui {

DefaultLogonDialog::DefaultLogonDialog(platform::Platform& platform,
                                       std::filesystem::path programFolder, QWidget* parent)
    : QDialog(parent), platform_(platform), programFolder_(std::move(programFolder)) {
  setObjectName(QStringLiteral("TDefaultLogon"));
  setWindowTitle(QStringLiteral("Default Logon"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(new PageHeader(
      QStringLiteral("Default Logon"),
      QStringLiteral("The identity real machines are reached with over SMB (--network smb); "
                     "read when the program starts."),
      this));
  auto* form = new QFormLayout;
  form->setContentsMargins(12, 8, 12, 4);
  const CredentialEdits edits = MakeCredentialEdits(this);
  domain_ = edits.domain;
  userName_ = edits.userName;
  password_ = edits.password;
  method_ = new QComboBox(this);
  method_->setObjectName(QStringLiteral("cbLogon"));
  // Each item carries its LogonMethod as data, looked up by findData in Prepare and read back in
  // Save, so the item order does not matter.
  method_->addItem(QStringLiteral("User name and password (NTLM)"),
                   static_cast<int>(engine::LogonMethod::Password));
  method_->addItem(QStringLiteral("Kerberos ticket"),
                   static_cast<int>(engine::LogonMethod::Kerberos));
  method_->addItem(QStringLiteral("Kerberos ticket, else user name and password"),
                   static_cast<int>(engine::LogonMethod::KerberosThenPassword));
  form->addRow(QStringLiteral("Logon"), method_);
  form->addRow(QStringLiteral("Domain/Workgroup"), domain_);
  form->addRow(QStringLiteral("UserName"), userName_);
  form->addRow(QStringLiteral("Password"), password_);
  layout->addLayout(form);
  const widgets::OkCancelButtons buttons =
      widgets::MakeOkCancelButtons(*this, QStringLiteral("&OK"), QStringLiteral("&Cancel"));
  ok_ = buttons.ok;
  // A reset-role button does not emit accepted, so it gets its own click handler.
  remove_ = buttons.box->addButton(QStringLiteral("&Remove"), QDialogButtonBox::ResetRole);
  remove_->setObjectName(QStringLiteral("btnRemove"));
  buttons.box->setContentsMargins(12, 0, 12, 0);
  layout->addWidget(buttons.box);
  // The dialog stays open when Save fails, keeping what was typed.
  connect(buttons.box, &QDialogButtonBox::accepted, this, [this] {
    if (Save()) accept();
  });
  connect(remove_, &QPushButton::clicked, this, [this] {
    Remove();
    // The dialog closes after Remove even when removal reported an error.
    accept();
  });
  setMinimumWidth(420);
}

void DefaultLogonDialog::Prepare() {
  engine::DefaultCredentialLoad loaded = engine::LoadDefaultCredential(platform_, programFolder_);
  saved_ = std::move(loaded.credential);
  // A load warning is shown, but the dialog still opens; with no saved logon the boxes are empty
  // and the method is user name and password.
  if (!loaded.warning.empty()) adminlib::ShowError(loaded.warning);
  domain_->setText(saved_ ? QString::fromStdString(saved_->domain) : QString());
  userName_->setText(saved_ ? QString::fromStdString(saved_->userName) : QString());
  // The password box always starts empty, so a stored password is never put back into a widget.
  password_->clear();
  method_->setCurrentIndex(
      method_->findData(static_cast<int>(saved_ ? saved_->method : engine::LogonMethod::Password)));
  // "&Remove" is enabled only when a logon was loaded.
  remove_->setEnabled(saved_.has_value());
}

void DefaultLogonDialog::Open() {
  Prepare();
  exec();
}

bool DefaultLogonDialog::Save() {
  engine::DefaultCredential credential;
  // The domain is trimmed and upper-cased here, as stored, so the comparison with saved_ below
  // matches.
  credential.domain = engine::UpperCaseDomain(domain_->text().trimmed().toStdString());
  credential.userName = userName_->text().trimmed().toStdString();
  credential.password = password_->text().toStdString();
  credential.method = static_cast<engine::LogonMethod>(method_->currentData().toInt());
  // The saved password stays for the same user when none is typed.
  if (credential.password.empty() && saved_ && saved_->userName == credential.userName &&
      saved_->domain == credential.domain)
    credential.password = saved_->password;
  // Kerberos alone keeps no password, even a carried-over one; Kerberos with fallback keeps it.
  if (credential.method == engine::LogonMethod::Kerberos) credential.password.clear();
  // A problem with the credential is reported first. With none, a failed save shows the error it
  // filled, or a general message when it left the error empty.
  std::string error = engine::DefaultCredentialProblem(credential);
  if (error.empty() && engine::SaveDefaultCredential(platform_, credential, programFolder_, error))
    error.clear();
  else if (error.empty())
    error = "The default logon was not saved.";
  // The password copy is wiped on both the failing and the succeeding path.
  engine::WipeSecret(credential.password);
  if (!error.empty()) {
    adminlib::ShowError(error);
    return false;
  }
  password_->clear();
  return true;
}

void DefaultLogonDialog::Remove() {
  std::string error;
  if (!engine::RemoveDefaultCredential(programFolder_, error)) adminlib::ShowError(error);
  // saved_ is cleared even when removal failed, so Save can no longer carry over the old password.
  saved_.reset();
}

}  // namespace lw::app::ui
