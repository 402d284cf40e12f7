/*
 * Builds a modal form for the updater's HTTP login and proxy settings, and fills it with default
 * values when it is constructed. SetValues and Values convert between the six controls and a
 * LiveUpdateSettings. Open takes a snapshot of what is shown, then runs exec. On accept, the shown
 * values are written and the apply callback runs. On reject, the snapshot goes back into the
 * controls, so a cancelled edit leaves them as they were when the dialog opened.
 */
#include "gui/window/dialogs/LiveUpdateDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "adminlib/MessageDialogs.h"

namespace lw::app::ui {
namespace {

// The edit is created as a child of parent, so Qt deletes it with the dialog; the object name lets
// the edit be found by name.
QLineEdit* Edit(QWidget* parent, const char* objectName) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(objectName));
  return edit;
}

}  // namespace

LiveUpdateDialog::LiveUpdateDialog(platform::Platform& platform, std::function<void()> apply,
                                   QWidget* parent)
    : QDialog(parent), platform_(platform), apply_(std::move(apply)) {
  setObjectName(QStringLiteral("TMachineLiveUpdateSettings"));
  setWindowTitle(QStringLiteral("Live Update"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  httpUsername_ = Edit(this, "edHttpUsername");
  httpPassword_ = Edit(this, "edHttpPassword");
  httpPassword_->setEchoMode(QLineEdit::Password);
  proxyAccessType_ = new QComboBox(this);
  proxyAccessType_->setObjectName(QStringLiteral("cbProxyAccessType"));
  // Items follow the order of kProxyAccessTypes, and item 0 is the one SetValues falls back to for
  // a type it cannot find.
  for (const std::string_view type : kProxyAccessTypes)
    proxyAccessType_->addItem(QString::fromLatin1(type.data(), static_cast<int>(type.size())));
  proxyByPass_ = Edit(this, "edProxyByPass");
  proxyPort_ = Edit(this, "edProxyPort");
  proxyServer_ = Edit(this, "edProxyServer");
  form->addRow(QStringLiteral("HTTP Username"), httpUsername_);
  form->addRow(QStringLiteral("HTTP Password"), httpPassword_);
  form->addRow(QStringLiteral("Proxy Access Type"), proxyAccessType_);
  form->addRow(QStringLiteral("Proxy By Pass"), proxyByPass_);
  form->addRow(QStringLiteral("Proxy Port"), proxyPort_);
  form->addRow(QStringLiteral("Proxy Server"), proxyServer_);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  default_ = new QPushButton(QStringLiteral("&Default"), this);
  // With autoDefault off, this button does not become the default when it has focus, so Enter
  // still goes to "&Ok".
  default_->setAutoDefault(false);
  buttons->addWidget(default_);
  buttons->addStretch();
  ok_ = new QPushButton(QStringLiteral("&Ok"), this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  // "&Default" only resets the controls to a default-constructed LiveUpdateSettings; nothing is
  // written until "&Ok".
  connect(default_, &QPushButton::clicked, this, [this] { SetValues(LiveUpdateSettings{}); });
  connect(ok_, &QPushButton::clicked, this, &LiveUpdateDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &LiveUpdateDialog::reject);
  SetValues(LiveUpdateSettings{});
  setMinimumWidth(360);
}

void LiveUpdateDialog::SetValues(const LiveUpdateSettings& settings) {
  httpUsername_->setText(QString::fromStdString(settings.httpUsername));
  httpPassword_->setText(QString::fromStdString(settings.httpPassword));
  // findText returns -1 for a type that is not listed, for example an unknown string, and that
  // case selects item 0 so the combo always has a selection.
  const int type = proxyAccessType_->findText(QString::fromStdString(settings.proxyAccessType));
  proxyAccessType_->setCurrentIndex(type < 0 ? 0 : type);
  proxyByPass_->setText(QString::fromStdString(settings.proxyByPass));
  proxyPort_->setText(QString::fromStdString(settings.proxyPort));
  proxyServer_->setText(QString::fromStdString(settings.proxyServer));
}

LiveUpdateSettings LiveUpdateDialog::Values() const {
  // The braces fill LiveUpdateSettings in member order, so they must keep the order username,
  // password, access type, bypass, port, server.
  return {httpUsername_->text().toStdString(),
          httpPassword_->text().toStdString(),
          proxyAccessType_->currentText().toStdString(),
          proxyByPass_->text().toStdString(),
          proxyPort_->text().toStdString(),
          proxyServer_->text().toStdString()};
}

bool LiveUpdateDialog::Open() {
  // The snapshot is retaken at each opening, so Cancel restores what was shown this time,
  // including values kept from an earlier "&Ok".
  snapshot_ = Values();
  return exec() == QDialog::Accepted;
}

void LiveUpdateDialog::accept() {
  // An empty string from WriteLiveUpdateSettings means the write succeeded; otherwise the text is
  // shown, and the dialog still applies the values and closes.
  const std::string error = WriteLiveUpdateSettings(platform_, Values());
  if (!error.empty()) adminlib::ShowError(error);
  // Applied even when writing failed: the values shown are what the updater uses now.
  if (apply_) apply_();
  QDialog::accept();
}

void LiveUpdateDialog::reject() {
  // reject also runs for Esc and the title-bar close, so each of them restores the snapshot.
  SetValues(snapshot_);
  QDialog::reject();
}

}  // namespace lw::app::ui
