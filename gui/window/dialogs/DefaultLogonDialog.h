#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "engine/credentials/DefaultCredential.h"
#include "platform/Platform.h"

namespace lw::app::ui {

/// "Default Logon": the identity the SMB backend (`--network smb`) reaches every machine with —
/// a domain, a user name and a password, or the user's Kerberos ticket. "&OK" saves it sealed
/// to the program folder, "&Remove" deletes it; the backend reads it when the program starts.
/// The password box starts empty and a saved password is never shown: left empty with the
/// same user, the saved password stays.
class DefaultLogonDialog : public QDialog {
  Q_OBJECT

 public:
  DefaultLogonDialog(platform::Platform& platform, std::filesystem::path programFolder,
                     QWidget* parent = nullptr);

  /// Fills the fields from the saved logon and shows the dialog modally.
  void Open();
  /// The steps of Open before the dialog shows.
  void Prepare();

  QLineEdit* domain() const { return domain_; }
  QLineEdit* userName() const { return userName_; }
  QLineEdit* password() const { return password_; }
  QComboBox* method() const { return method_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* removeButton() const { return remove_; }

  /// OK: checks the fields, saves; false (with the message shown) when nothing was saved.
  bool Save();
  /// Remove: deletes the saved logon.
  void Remove();

 private:
  platform::Platform& platform_;
  std::filesystem::path programFolder_;
  std::optional<engine::DefaultCredential> saved_;
  QLineEdit* domain_;
  QLineEdit* userName_;
  QLineEdit* password_;
  QComboBox* method_;
  QPushButton* ok_;
  QPushButton* remove_;
};

}  // namespace lw::app::ui
