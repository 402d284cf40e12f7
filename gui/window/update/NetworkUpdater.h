#pragma once

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/settings/Updater.h"
#include "app/update/UpdateTexts.h"
#include "app/update/VersionInfo.h"

class QFile;
class QNetworkReply;
class QProgressDialog;

namespace lw::app::ui {

/// Where an updater looks and what it does with a package.
struct UpdateEndpoint {
  QUrl informationUrl;    // the version information file; empty: this build has none
  std::string publicKey;  // the distributor's Ed25519 public key, hex or base64
  std::string currentVersion;
  QString downloadFolder;  // where packages are saved
  /// Hands a checked package to the system (its installer, or its folder in the file manager);
  /// false when nothing took it.
  std::function<bool(const QString& path)> openPackage;
};

/// The endpoint this build was made with: the configured address and key, the program's version,
/// the user's download folder, and the desktop's handler for the package.
UpdateEndpoint BuiltInUpdateEndpoint();

/// The dialog a download shows: its label, a bar in percent and a Cancel button.
std::unique_ptr<QProgressDialog> MakeDownloadProgress(const update::VersionInfo& info,
                                                      QWidget* parent);

/// The live update over HTTP: reads the version information file, asks before downloading a newer
/// version, downloads it with a progress dialog that can be cancelled, checks its size, SHA-256 and
/// signature, and hands it to the system's installer. The running program is never replaced.
/// Every request honours the connection settings: the proxy access type, the proxy and its bypass
/// list, and the user name and password for the server or the proxy when either asks.
class NetworkUpdater : public QObject, public Updater {
  Q_OBJECT

 public:
  NetworkUpdater(UpdateEndpoint endpoint, QWidget* dialogParent);
  ~NetworkUpdater() override;

  void Configure(const UpdaterConnection& connection) override;
  UpdateOutcome CheckNow() override;

  /// The proxy a request to `url` goes through under the current settings.
  QNetworkProxy ProxyFor(const QUrl& url) const;
  /// The last package downloaded and accepted; empty when none.
  QString lastPackage() const { return lastPackage_; }
  void SetDialogParent(QWidget* parent) { dialogParent_ = parent; }

 private:
  struct Transfer {
    update::TransferEnd end = update::TransferEnd::Done;
    QByteArray body;
    qint64 received = 0;
    bool tooLarge = false;
  };
  // Runs one GET to its end; the body goes to `sink` when given, else into the result. More than
  // `limit` bytes stop the transfer.
  Transfer Fetch(const QUrl& url, qint64 limit, QFile* sink, QProgressDialog* progress);
  UpdateOutcome Download(const update::VersionInfo& info, const QUrl& url);

  UpdateEndpoint endpoint_;
  QPointer<QWidget> dialogParent_;
  UpdaterConnection connection_;
  QNetworkAccessManager manager_;
  bool proxyAnswered_ = false;
  QString lastPackage_;
};

}  // namespace lw::app::ui
