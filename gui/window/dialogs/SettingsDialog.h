#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "app/settings/ProgramSettings.h"
#include "app/settings/SettingsRules.h"

namespace lw::app::ui {

/// "Settings": the nine program settings. Its controls hold the live values; "&Ok" writes them
/// to the store, "&Cancel", Esc and the close button put back what they were when the dialog
/// was shown. The result tabs follow the controls while the dialog is open.
class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  enum Tab { kSettingsTab = 0, kAdvancedTab = 1 };

  SettingsDialog(platform::Preferences& preferences, QWidget* parent = nullptr);

  /// Puts values into the controls (at start, after reading the store).
  void SetValues(const ProgramSettings& settings);
  ProgramSettings Values() const;
  /// Shows the dialog modally on `tab`; true when "&Ok" wrote the values.
  bool Open(Tab tab);

  QTabWidget* tabs() const { return tabs_; }
  QLineEdit* enumFile() const { return enumFile_; }
  QToolButton* browse() const { return browse_; }
  QCheckBox* workDomainCheck() const { return workDomainCheck_; }
  QCheckBox* alwaysPing() const { return alwaysPing_; }
  QCheckBox* adminPrivilege() const { return adminPrivilege_; }
  QCheckBox* rrsRunning() const { return rrsRunning_; }
  QCheckBox* skipAdminAssure() const { return skipAdminAssure_; }
  QCheckBox* altCredentials() const { return altCredentials_; }
  QCheckBox* liveResults() const { return liveResults_; }
  QCheckBox* showFetchVariables() const { return showFetchVariables_; }
  QSpinBox* threads() const { return threads_; }
  QLabel* warning() const { return warning_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 signals:
  void resultTabsChanged(ResultTabs tabs);

 public slots:
  void accept() override;
  void reject() override;

 private:
  void ThreadsChanged(int count);
  void Changed();
  void FileNameEdited();
  void Browse();

  platform::Preferences& preferences_;
  ProgramSettings snapshot_;
  int lastThreads_ = 1;
  bool restoring_ = false;
  QTabWidget* tabs_;
  QLineEdit* enumFile_;
  QToolButton* browse_;
  QCheckBox* workDomainCheck_;
  QCheckBox* alwaysPing_;
  QCheckBox* adminPrivilege_;
  QCheckBox* rrsRunning_;
  QCheckBox* skipAdminAssure_;
  QCheckBox* altCredentials_;
  QCheckBox* liveResults_;
  QCheckBox* showFetchVariables_;
  QSpinBox* threads_;
  QLabel* warning_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace lw::app::ui
