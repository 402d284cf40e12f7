/*
 * Checks a version information file over HTTP and, when it names a newer version and the user
 * agrees, downloads the package, checks it and opens it. CheckNow and Download both go through
 * Fetch, which runs one GET in a nested event loop with the proxy and credentials from the last
 * Configure, a byte limit and an optional file and progress dialog, and reports how the transfer
 * ended. A download is written to a ".part" file beside its final name and renamed only once
 * CheckPackage accepts it; whatever is refused is deleted before the error is shown.
 * BuiltInUpdateEndpoint fills the address, key, version and folder from build constants and the
 * system's standard places.
 */
#include "gui/window/update/NetworkUpdater.h"

#include <QAuthenticator>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QStandardPaths>
#include <algorithm>

#include "ProgramVersion.h"
#include "UpdateAddress.h"
#include "adminlib/MessageDialogs.h"
#include "app/update/PackageCheck.h"
#include "app/update/ProxyBypass.h"
#include "app/update/Version.h"

namespace lw::app::ui {
namespace {

using update::TransferEnd;

// A request that stops sending for this long has failed.
constexpr int kTransferTimeoutMs = 30000;
constexpr const char* kDialogCaption = "Live Update";

QString FromStd(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// How a reply ended; `answered` tells whether the server had begun its answer.
TransferEnd EndOf(QNetworkReply::NetworkError error, bool cancelled, bool answered) {
  switch (error) {
    case QNetworkReply::NoError:
      return TransferEnd::Done;
    case QNetworkReply::OperationCanceledError:
      // Qt ends a transfer that stalled past its time-out the same way as one we cancelled.
      if (cancelled) return TransferEnd::Cancelled;
      return answered ? TransferEnd::Dropped : TransferEnd::Unreachable;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
      return TransferEnd::Dropped;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
      return answered ? TransferEnd::Dropped : TransferEnd::Unreachable;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
      return TransferEnd::Unreachable;
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
      return TransferEnd::PasswordRefused;
    default:
      return TransferEnd::NotFound;
  }
}

// The package's name in the download folder: the last part of its address, kept to characters
// that cannot leave the folder or surprise a shell.
QString PackageFileName(const QUrl& url, const std::string& version) {
  // Only letters, digits and . - _ + are kept, so a name such as "my pkg$(1).tar.gz" becomes
  // "mypkg1.tar.gz" and no path separator survives.
  QString name;
  for (const QChar c : url.fileName())
    if (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_' || c == u'+') name += c;
  // Leading dots are stripped, so "..setup.bin" becomes "setup.bin"; a name made only of dots ends
  // empty and takes the version name below.
  while (name.startsWith(u'.'))
    name.remove(0, 1);
  if (name.isEmpty()) name = QStringLiteral("linkwright-update-") + FromStd(version);
  return name;
}

}  // namespace

UpdateEndpoint BuiltInUpdateEndpoint() {
  UpdateEndpoint endpoint;
  endpoint.informationUrl = QUrl(FromStd(kUpdateInfoUrl));
  endpoint.publicKey = std::string(kUpdatePublicKey);
  endpoint.currentVersion = std::string(kProgramVersion);
  endpoint.downloadFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  // Without a Downloads folder the package goes to the temporary folder.
  if (endpoint.downloadFolder.isEmpty())
    endpoint.downloadFolder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
  // The desktop opens a package with its installer and anything else in the file manager.
  endpoint.openPackage = [](const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  };
  return endpoint;
}

std::unique_ptr<QProgressDialog> MakeDownloadProgress(const update::VersionInfo& info,
                                                      QWidget* parent) {
  auto progress = std::make_unique<QProgressDialog>(parent);
  progress->setObjectName(QStringLiteral("updateProgress"));
  progress->setWindowTitle(QString::fromLatin1(kDialogCaption));
  progress->setLabelText(FromStd(update::DownloadProgressLabel(info)));
  progress->setCancelButtonText(QStringLiteral("&Cancel"));
  progress->setRange(0, 100);
  // Shown at once, and with auto close and reset off reaching 100 neither hides nor resets it;
  // Download hides it itself.
  progress->setMinimumDuration(0);
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  progress->setWindowModality(Qt::WindowModal);
  progress->setMinimumWidth(360);
  progress->setValue(0);
  return progress;
}

NetworkUpdater::NetworkUpdater(UpdateEndpoint endpoint, QWidget* dialogParent)
    : endpoint_(std::move(endpoint)), dialogParent_(dialogParent) {
  // Redirects are followed except those from https to http.
  manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  // The server asks once per request; a second ask means the name or password was refused, and
  // leaving it unanswered ends the request with an authentication error.
  connect(&manager_, &QNetworkAccessManager::authenticationRequired, this,
          [this](QNetworkReply* reply, QAuthenticator* authenticator) {
            // The lwAnswered property marks a reply already given the name and password, so a
            // second ask for the same reply goes unanswered; with no name configured none is
            // given.
            if (connection_.httpUsername.empty() || reply->property("lwAnswered").toBool()) return;
            reply->setProperty("lwAnswered", true);
            authenticator->setUser(FromStd(connection_.httpUsername));
            authenticator->setPassword(FromStd(connection_.httpPassword));
          });
  connect(&manager_, &QNetworkAccessManager::proxyAuthenticationRequired, this,
          [this](const QNetworkProxy&, QAuthenticator* authenticator) {
            // One flag for the whole manager, which Fetch clears before each request.
            if (connection_.httpUsername.empty() || proxyAnswered_) return;
            proxyAnswered_ = true;
            authenticator->setUser(FromStd(connection_.httpUsername));
            authenticator->setPassword(FromStd(connection_.httpPassword));
          });
}

NetworkUpdater::~NetworkUpdater() = default;

void NetworkUpdater::Configure(const UpdaterConnection& connection) {
  connection_ = connection;
  // Credentials Qt kept from an earlier answer must not outlive the settings they came from.
  manager_.clearAccessCache();
}

QNetworkProxy NetworkUpdater::ProxyFor(const QUrl& url) const {
  // Any value other than "atDirect" and "atUseProxy" falls through to the system's settings.
  if (connection_.proxyAccessType == "atDirect") return QNetworkProxy(QNetworkProxy::NoProxy);
  if (connection_.proxyAccessType == "atUseProxy") {
    // An empty proxy server, or a host in the bypass list, goes direct.
    if (connection_.proxyServer.empty() ||
        update::BypassesProxy(url.host().toStdString(), connection_.proxyByPass))
      return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, FromStd(connection_.proxyServer),
                         static_cast<quint16>(connection_.proxyPort));
  }
  // atPreconfig: what the system is set to for this address.
  const QList<QNetworkProxy> proxies =
      QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
  return proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first();
}

NetworkUpdater::Transfer NetworkUpdater::Fetch(const QUrl& url, qint64 limit, QFile* sink,
                                               QProgressDialog* progress) {
  Transfer transfer;
  proxyAnswered_ = false;  // the proxy may ask once per request
  // The proxy is set on the manager, so it holds for the request made below and any later one
  // until the next Fetch.
  manager_.setProxy(ProxyFor(url));
  QNetworkRequest request(url);
  request.setTransferTimeout(kTransferTimeoutMs);
  // AlwaysNetwork keeps a cached copy of the file from ever answering the request.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  QNetworkReply* reply = manager_.get(request);
  bool cancelled = false;
  bool writeFailed = false;
  QEventLoop loop;
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // Reads everything buffered and counts it against the limit; with limit 1000 and two chunks of
  // 600, the second makes received 1200, sets tooLarge and aborts, and that chunk is neither kept
  // nor written. After tooLarge or a failed write every later call does nothing.
  const auto take = [&] {
    if (transfer.tooLarge || writeFailed) return;
    const QByteArray chunk = reply->readAll();
    transfer.received += chunk.size();
    if (transfer.received > limit) {
      transfer.tooLarge = true;
      reply->abort();
      return;
    }
    if (!sink) {
      transfer.body += chunk;
    } else if (sink->write(chunk) != chunk.size()) {
      writeFailed = true;
      reply->abort();
    }
  };
  connect(reply, &QNetworkReply::readyRead, &loop, take);
  if (progress) {
    // Progress is measured against the limit, not the server's announced length: 250 bytes of a
    // 1000-byte limit shows 25, capped at 100.
    connect(reply, &QNetworkReply::downloadProgress, progress, [progress, limit](qint64 done) {
      progress->setValue(static_cast<int>(std::min<qint64>(100, done * 100 / limit)));
    });
    // The flag lets EndOf tell the user's cancel from Qt's abort after a stall.
    connect(progress, &QProgressDialog::canceled, reply, [&] {
      cancelled = true;
      reply->abort();
    });
  }
  loop.exec();
  // Bytes that came with the end of the reply and no further readyRead are taken here.
  take();  // what arrived with the end of the transfer
  // Any HTTP status at all counts as the server having answered.
  const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  transfer.end = EndOf(reply->error(), cancelled, answered);
  // The abort after a failed write would otherwise read as a stall; it is reported as Dropped.
  if (writeFailed) transfer.end = TransferEnd::Dropped;
  // A server that closes before it has sent what it announced may end the reply without an
  // error; the transfer was cut all the same, and its half is no package to judge.
  const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
  // With a Content-Length of 5000 and 3000 bytes received, a reply Qt ended without error still
  // counts as Dropped.
  if (transfer.end == TransferEnd::Done && !transfer.tooLarge && announced.isValid() &&
      transfer.received < announced.toLongLong())
    transfer.end = TransferEnd::Dropped;
  // A status of 300 or more counts as NotFound even when Qt reported no error.
  if (transfer.end == TransferEnd::Done &&
      reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 300)
    transfer.end = TransferEnd::NotFound;
  // The reply is freed on a later turn of the event loop.
  reply->deleteLater();
  return transfer;
}

UpdateOutcome NetworkUpdater::CheckNow() {
  // Without an address no request is made.
  if (endpoint_.informationUrl.isEmpty()) return UpdateOutcome::NotConfigured;
  Transfer information = Fetch(endpoint_.informationUrl,
                               static_cast<qint64>(update::kMaxVersionInfoBytes), nullptr, nullptr);
  // An information file over kMaxVersionInfoBytes is treated like one that does not parse.
  if (information.tooLarge) return UpdateOutcome::NoInformationFile;
  if (information.end != TransferEnd::Done)
    return update::OutcomeOfInformationFetch(information.end);
  std::string error;
  const std::optional<update::VersionInfo> info =
      update::ParseVersionInfo(information.body.toStdString(), error);
  if (!info) return UpdateOutcome::NoInformationFile;
  // When the current version does not parse the comparison is skipped and any listed version is
  // offered; a listed version equal to or older than the current one gives NoUpdate.
  const auto current = update::ParseVersion(endpoint_.currentVersion);
  if (current && update::CompareVersions(*update::ParseVersion(info->version), *current) <= 0)
    return UpdateOutcome::NoUpdate;
  // A relative package address is resolved against the information file's address; only http and
  // https results are accepted.
  const QUrl package = endpoint_.informationUrl.resolved(QUrl(FromStd(info->url)));
  if (!package.isValid() ||
      (package.scheme() != QLatin1String("http") && package.scheme() != QLatin1String("https")))
    return UpdateOutcome::NoInformationFile;
  const adminlib::ModalResult answer = adminlib::MessageDialog(
      update::DownloadQuestion(*info, endpoint_.currentVersion), kDialogCaption,
      adminlib::DialogType::Confirmation, {adminlib::DialogButton::Yes, adminlib::DialogButton::No},
      adminlib::DialogButton::Yes);
  if (answer != adminlib::ModalResult::Yes) return UpdateOutcome::Aborted;
  return Download(*info, package);
}

UpdateOutcome NetworkUpdater::Download(const update::VersionInfo& info, const QUrl& url) {
  const QDir folder(endpoint_.downloadFolder);
  // A folder that cannot be made shows up as the open failure below.
  if (!folder.exists()) QDir().mkpath(endpoint_.downloadFolder);
  const QString path = folder.absoluteFilePath(PackageFileName(url, info.version));
  const QString partial = path + QStringLiteral(".part");
  QFile sink(partial);
  if (!sink.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    adminlib::ShowError(update::RefusedPackageText("it could not be saved in " +
                                                   endpoint_.downloadFolder.toStdString() + ": " +
                                                   sink.errorString().toStdString()));
    return UpdateOutcome::Refused;
  }
  const std::unique_ptr<QProgressDialog> progress = MakeDownloadProgress(info, dialogParent_);
  progress->show();
  // The announced size is the limit, so a larger package stops at that size and the progress runs
  // against it.
  const Transfer transfer = Fetch(url, static_cast<qint64>(info.size), &sink, progress.get());
  progress->hide();
  sink.close();
  // Whatever does not pass is gone before the user is told: no half package is left to run.
  if (transfer.end != TransferEnd::Done && !transfer.tooLarge) {
    QFile::remove(partial);
    return update::OutcomeOfDownload(transfer.end);
  }
  QByteArray bytes;
  // If the file cannot be read back, bytes stays empty and CheckPackage judges empty data.
  if (sink.open(QIODevice::ReadOnly)) bytes = sink.readAll();
  sink.close();
  update::PackageVerdict verdict =
      transfer.tooLarge
          ? update::PackageVerdict{"it is larger than the " + std::to_string(info.size) +
                                   " bytes announced"}
          : update::CheckPackage(
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), info,
                endpoint_.publicKey);
  if (verdict.ok()) {
    // An older file at the final path is removed first, since QFile::rename does not replace an
    // existing file; a failed rename turns the verdict into a refusal.
    QFile::remove(path);
    if (!QFile::rename(partial, path))
      verdict.reason = "it could not be renamed to " + path.toStdString();
  }
  if (!verdict.ok()) {
    QFile::remove(partial);
    adminlib::ShowError(update::RefusedPackageText(verdict.reason));
    return UpdateOutcome::Refused;
  }
  // lastPackage_ is set only for a package that passed and was renamed.
  lastPackage_ = path;
  // With no openPackage set, opened is false and the message says the package was not opened.
  const bool opened = endpoint_.openPackage && endpoint_.openPackage(path);
  adminlib::ShowInformation(
      update::DownloadedPackageText(QDir::toNativeSeparators(path).toStdString(), opened));
  return UpdateOutcome::Updated;
}

}  // namespace lw::app::ui
