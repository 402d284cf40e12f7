/*
 * Builds a two-tab program-settings dialog whose controls hold the live values. SetValues loads a
 * ProgramSettings into the controls while restoring_ is set, and Values reads them back. Open
 * records a snapshot, disables OK and runs exec. Each user change goes through Changed, which
 * enables OK and emits resultTabsChanged with the current values, so listeners follow edits before
 * they are saved. accept writes the values to the Preferences store, and reject puts the snapshot
 * back through SetValues.
 */
#include "gui/window/dialogs/SettingsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "adminlib/MessageDialogs.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/window/PageHeader.h"

namespace lw::app::ui {

SettingsDialog::SettingsDialog(platform::Preferences& preferences, QWidget* parent)
    : QDialog(parent), preferences_(preferences) {
  setObjectName(QStringLiteral("TMachineSetting"));
  setWindowTitle(QStringLiteral("Settings"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(new PageHeader("Program Settings", "Manage program settings.", this));
  tabs_ = new QTabWidget(this);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(8, 4, 8, 0);
  body->addWidget(tabs_);
  layout->addLayout(body);

  auto* settingsPage = new QWidget(tabs_);
  auto* settingsLayout = new QVBoxLayout(settingsPage);
  settingsLayout->addWidget(
      new QLabel(QStringLiteral("Always open this Enum file on startup"), settingsPage));
  auto* fileRow = new QHBoxLayout;
  enumFile_ = new QLineEdit(settingsPage);
  enumFile_->setObjectName(QStringLiteral("edEnumLoad"));
  browse_ = new QToolButton(settingsPage);
  browse_->setText(QStringLiteral("..."));
  fileRow->addWidget(enumFile_);
  fileRow->addWidget(browse_);
  settingsLayout->addLayout(fileRow);
  auto* rules = new QGroupBox(QStringLiteral("Rules"), settingsPage);
  auto* rulesLayout = new QVBoxLayout(rules);
  // Each rules check box is made a child of the group box with its caption and object name, and is
  // appended to the group's layout, so the call order below is the order shown.
  const auto box = [rules, rulesLayout](const char* caption, const char* name) {
    auto* check = new QCheckBox(QString::fromLatin1(caption), rules);
    check->setObjectName(QString::fromLatin1(name));
    rulesLayout->addWidget(check);
    return check;
  };
  workDomainCheck_ =
      box("Enable Workstation / Domain member check on installation", "cbEnableWorkDomainCheck");
  alwaysPing_ = box("Always try to Ping each computer before scanning", "cbAlwaysPing");
  adminPrivilege_ =
      box("Check for Administrator privilege before scanning", "cbCheckForAdminPrivilege");
  rrsRunning_ =
      box("Check for Remote Registry Service running before scanning", "cbCheckForRRSRunning");
  skipAdminAssure_ = box("Skip admin assure privilege check", "cbSkipAdminAssureRights");
  altCredentials_ = box("Use alternate credentials", "cbUseAltCredentials");
  settingsLayout->addWidget(rules);
  settingsLayout->addStretch();
  tabs_->addTab(settingsPage, QStringLiteral("&Settings"));

  auto* advancedPage = new QWidget(tabs_);
  auto* advancedLayout = new QVBoxLayout(advancedPage);
  auto* liveGroup = new QGroupBox(QStringLiteral("Live Results for all actions"), advancedPage);
  auto* liveLayout = new QVBoxLayout(liveGroup);
  liveResults_ =
      new QCheckBox(QStringLiteral("&Enable live results when application is working"), liveGroup);
  liveResults_->setObjectName(QStringLiteral("cbLiveResults"));
  liveLayout->addWidget(liveResults_);
  advancedLayout->addWidget(liveGroup);
  auto* multiGroup = new QGroupBox(QStringLiteral("Multi Tasking"), advancedPage);
  auto* multiLayout = new QVBoxLayout(multiGroup);
  auto* threadRow = new QHBoxLayout;
  threadRow->addWidget(new QLabel(QStringLiteral("Active threads"), multiGroup));
  threads_ = new QSpinBox(multiGroup);
  threads_->setObjectName(QStringLiteral("seMultiThreads"));
  // The spin box keeps its value within kMinThreads..kMaxThreads, so ThreadsChanged only receives
  // counts in that range.
  threads_->setRange(kMinThreads, kMaxThreads);
  threadRow->addWidget(threads_);
  threadRow->addStretch();
  multiLayout->addLayout(threadRow);
  warning_ = new QLabel(multiGroup);
  warning_->setWordWrap(true);
  // The palette is copied, only the text colour is changed, and the copy is set back, so the
  // label's other colours stay as they were.
  QPalette red = warning_->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  warning_->setPalette(red);
  // The warning's room is kept, so the dialog does not jump when it appears.
  warning_->setMinimumHeight(2 * warning_->fontMetrics().height());
  warning_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  multiLayout->addWidget(warning_);
  advancedLayout->addWidget(multiGroup);
  auto* diagnosisGroup = new QGroupBox(QStringLiteral("Diagnosis"), advancedPage);
  auto* diagnosisLayout = new QVBoxLayout(diagnosisGroup);
  showFetchVariables_ = new QCheckBox(
      QStringLiteral("Show \"&Fetch Variables\" in the File menu for every user"), diagnosisGroup);
  showFetchVariables_->setObjectName(QStringLiteral("cbShowFetchVariables"));
  diagnosisLayout->addWidget(showFetchVariables_);
  advancedLayout->addWidget(diagnosisGroup);
  advancedLayout->addStretch();
  tabs_->addTab(advancedPage, QStringLiteral("&Advanced"));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(8, 0, 8, 0);
  buttons->addStretch();
  ok_ = new QPushButton(QStringLiteral("&Ok"), this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  // accept is virtual, so this connection still runs SettingsDialog::accept and writes the store.
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // Every check box reports through Changed; restoring_ silences their toggled signals while
  // SetValues fills them.
  for (QCheckBox* check : {workDomainCheck_, alwaysPing_, adminPrivilege_, rrsRunning_,
                           skipAdminAssure_, altCredentials_, liveResults_, showFetchVariables_})
    connect(check, &QCheckBox::toggled, this, &SettingsDialog::Changed);
  // valueChanged also fires from setValue, so SetValues depends on restoring_ to keep
  // ThreadsChanged from running during a fill.
  connect(threads_, &QSpinBox::valueChanged, this, &SettingsDialog::ThreadsChanged);
  // textEdited fires only for user edits and not for setText, so the setText inside FileNameEdited
  // does not call it again.
  connect(enumFile_, &QLineEdit::textEdited, this, &SettingsDialog::FileNameEdited);
  connect(browse_, &QToolButton::clicked, this, &SettingsDialog::Browse);
  SetValues(ProgramSettings{});
  // The size is fixed after both tabs are built: the natural height, and a width of at least 460.
  setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

void SettingsDialog::SetValues(const ProgramSettings& settings) {
  // While restoring_ is true, the signals from the setChecked and setValue calls below neither
  // enable OK nor re-run the thread rules.
  restoring_ = true;
  enumFile_->setText(QString::fromStdString(settings.enumFileToLoad));
  workDomainCheck_->setChecked(settings.enableWorkDomainCheck);
  alwaysPing_->setChecked(settings.alwaysPing);
  adminPrivilege_->setChecked(settings.checkForAdminPrivilege);
  rrsRunning_->setChecked(settings.checkForRRSRunning);
  skipAdminAssure_->setChecked(settings.skipAdminAssureRights);
  altCredentials_->setChecked(settings.useAltCredentials);
  // lastThreads_ has to match what the spin box shows, because ThreadsChanged later passes it as
  // the previous count.
  lastThreads_ = ClampThreadCount(settings.multiThreads);
  threads_->setValue(lastThreads_);
  // Live results stay checked only at exactly one thread; for example, a stored liveResults of
  // true with multiThreads 4 is shown unchecked and disabled.
  liveResults_->setChecked(settings.liveResults && lastThreads_ == 1);
  liveResults_->setEnabled(lastThreads_ == 1);
  warning_->setText(QString::fromLatin1(ThreadCountWarning(lastThreads_).data()));
  showFetchVariables_->setChecked(settings.showFetchVariables);
  restoring_ = false;
  // Changed was silenced during the fill, so the result tabs are told about the new values once,
  // here.
  emit resultTabsChanged(VisibleResultTabs(Values()));
}

ProgramSettings SettingsDialog::Values() const {
  ProgramSettings settings;
  settings.enumFileToLoad = enumFile_->text().toStdString();
  settings.enableWorkDomainCheck = workDomainCheck_->isChecked();
  settings.alwaysPing = alwaysPing_->isChecked();
  settings.checkForAdminPrivilege = adminPrivilege_->isChecked();
  settings.checkForRRSRunning = rrsRunning_->isChecked();
  settings.skipAdminAssureRights = skipAdminAssure_->isChecked();
  settings.useAltCredentials = altCredentials_->isChecked();
  settings.liveResults = liveResults_->isChecked();
  settings.multiThreads = threads_->value();
  settings.showFetchVariables = showFetchVariables_->isChecked();
  return settings;
}

// OK starts disabled at every opening and is enabled by the first change; the Tab value is used
// directly as the tab index.
bool SettingsDialog::Open(Tab tab) {
  snapshot_ = Values();
  ok_->setEnabled(false);
  tabs_->setCurrentIndex(tab);
  return exec() == QDialog::Accepted;
}

// During SetValues this returns at once, because SetValues sets lastThreads_, the live-results box
// and the warning itself.
void SettingsDialog::ThreadsChanged(int count) {
  if (restoring_) return;
  ProgramSettings settings = Values();
  // ChangeThreadCount receives the settings with the previous count and the new one, and the
  // liveResults value it leaves is copied into the box.
  settings.multiThreads = lastThreads_;
  ChangeThreadCount(settings, count);
  lastThreads_ = count;
  liveResults_->setChecked(settings.liveResults);
  // The box can only be changed when exactly one thread is chosen.
  liveResults_->setEnabled(count == 1);
  warning_->setText(QString::fromLatin1(ThreadCountWarning(count).data()));
  Changed();
}

void SettingsDialog::Changed() {
  if (restoring_) return;
  ok_->setEnabled(true);
  emit resultTabsChanged(VisibleResultTabs(Values()));
}

void SettingsDialog::FileNameEdited() {
  // Quotes are stripped from the typed name, and the text is only rewritten when stripping changed
  // it, because setText moves the cursor to the end.
  const QString stripped =
      QString::fromStdString(StripFileNameQuotes(enumFile_->text().toStdString()));
  if (stripped != enumFile_->text()) enumFile_->setText(stripped);
  Changed();
}

void SettingsDialog::Browse() {
  const QString file = widgets::CurrentFileDialogs().OpenFileName(
      this, {QStringLiteral("Always open this Enum file on startup"),
             QStringLiteral("Network Machine List (*.nml)"),
             QStringLiteral("nml"),
             {}});
  // An empty name means the file dialog was cancelled, so the field stays as it is and OK is not
  // enabled.
  if (file.isEmpty()) return;
  enumFile_->setText(QString::fromStdString(StripFileNameQuotes(file.toStdString())));
  Changed();
}

void SettingsDialog::accept() {
  // When the write fails, the error is shown but the dialog still closes, and the snapshot is
  // taken from the shown values in either case.
  const std::string error = WriteProgramSettings(preferences_, Values());
  if (!error.empty()) adminlib::ShowError(error);
  snapshot_ = Values();
  QDialog::accept();
}

void SettingsDialog::reject() {
  // SetValues also emits resultTabsChanged, so the result tabs go back to the restored values.
  SetValues(snapshot_);
  QDialog::reject();
}

}  // namespace lw::app::ui
