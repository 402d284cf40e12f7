#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "app/settings/LiveUpdateSettings.h"

namespace lw::app::ui {

/// "Live Update": the HTTP credentials and proxy settings of the updater. "&Ok" writes them
/// (the password sealed) and applies them; "&Cancel" and Esc put back what was shown when the
/// dialog opened; "&Default" fills in the defaults without writing anything.
class LiveUpdateDialog : public QDialog {
  Q_OBJECT

 public:
  /// `apply` hands the values to the updater.
  LiveUpdateDialog(platform::Platform& platform, std::function<void()> apply,
                   QWidget* parent = nullptr);

  void SetValues(const LiveUpdateSettings& settings);
  LiveUpdateSettings Values() const;
  /// Shows the dialog modally; true when "&Ok" closed it.
  bool Open();

  QLineEdit* httpUsername() const { return httpUsername_; }
  QLineEdit* httpPassword() const { return httpPassword_; }
  QComboBox* proxyAccessType() const { return proxyAccessType_; }
  QLineEdit* proxyByPass() const { return proxyByPass_; }
  QLineEdit* proxyPort() const { return proxyPort_; }
  QLineEdit* proxyServer() const { return proxyServer_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* defaultButton() const { return default_; }

 public slots:
  void accept() override;
  void reject() override;

 private:
  platform::Platform& platform_;
  std::function<void()> apply_;
  LiveUpdateSettings snapshot_;
  QLineEdit* httpUsername_;
  QLineEdit* httpPassword_;
  QComboBox* proxyAccessType_;
  QLineEdit* proxyByPass_;
  QLineEdit* proxyPort_;
  QLineEdit* proxyServer_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* default_;
};

}  // namespace lw::app::ui
