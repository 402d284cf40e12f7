// The live update against real servers: an HTTP server with the version information file and
// the packages, one that wants a password, and a proxy that wants one too, all on loopback inside
// a network namespace of this process's own.
#include <sys/prctl.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QProgressDialog>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "ProgramVersion.h"
#include "UpdateAddress.h"
#include "app/update/PackageCheck.h"
#include "app/update/VersionInfo.h"
#include "gui/window/MainMenus.h"
#include "gui/window/update/NetworkUpdater.h"
#include "tests/gui/window/WindowFixture.h"
#include "tests/gui/window/update/PrivateNetwork.h"

namespace lw::app::ui::test {
namespace {

namespace fs = std::filesystem;
using adminlib::DialogType;
using adminlib::ModalResult;
using update::VersionInfo;

// The ports can be fixed because main first moves the process into its own network namespace. No
// other program there can already hold them.
constexpr int kServerPort = 8001;
constexpr int kAuthServerPort = 8002;
constexpr int kProxyPort = 8888;
// These credentials are shared by the auth server's --auth option, the proxy's BasicAuth line and
// every connection that must get through either one. The refused cases use other values.
constexpr const char* kUser = "updates";
constexpr const char* kPassword = "s3cret42";

std::string ReadAll(const fs::path& file) {
  return lw::test::ReadText(file);
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  lw::test::WriteText(file, bytes);
}

std::string Base(int port, const char* host = "127.0.0.1") {
  return "http://" + std::string(host) + ":" + std::to_string(port) + "/";
}

// A connection that bypasses any proxy; every other field keeps its default.
UpdaterConnection Direct() {
  UpdaterConnection connection;
  connection.proxyAccessType = "atDirect";
  return connection;
}

// Polls until something accepts a TCP connection. It makes up to 200 tries, each waiting at most
// 100 ms to connect and then 50 ms more, so a server gets about 30 seconds to come up.
bool WaitForPort(int port) {
  for (int i = 0; i < 200; ++i) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    if (socket.waitForConnected(100)) return true;
    QTest::qWait(50);
  }
  return false;
}

// Qt Test runs the private slots in declaration order against servers started once in
// initTestCase. The cases share the www and downloads folders under one temporary directory, but
// each builds its own updaters and dialog seams.
class NetworkUpdateTest : public QObject {
  Q_OBJECT

 public:
  NetworkUpdateTest() = default;

 private:
  // The document root that both HTTP servers serve. Every Publish writes here, so files from
  // earlier tests stay available to later ones.
  fs::path www() const { return temp_.path() / "www"; }
  // The folder updaters save packages to. Every test leaves it empty, and failed or aborted
  // updates are checked to have left nothing behind.
  fs::path downloads() const { return temp_.path() / "downloads"; }
  // The tests search these logs to learn which URLs reached which server and which went through
  // the proxy.
  fs::path serverLog() const { return temp_.path() / "server.log"; }
  fs::path authLog() const { return temp_.path() / "auth.log"; }
  fs::path proxyLog() const { return temp_.path() / "proxy.log"; }

  // Keeps each started process in servers_ until cleanupTestCase. If the start fails, QVERIFY2
  // returns from this helper and the process is not kept.
  void Start(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    // The child's stderr goes to the test's own stderr, while QProcess keeps stdout.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies takes its servers with it: none is left running in the namespace.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->start(program, arguments);
    QVERIFY2(process->waitForStarted(5000), qPrintable(program + " does not start"));
    servers_.push_back(std::move(process));
  }

  // Publishes `package` under `name` and an information file for it; `change` may spoil either.
  VersionInfo Publish(const std::string& infoName, const std::string& version,
                      const std::string& packageName, const std::string& package) {
    // The package is written first. The returned information describes exactly these bytes (size,
    // SHA-256 and a signature with the test's own key), and callers then alter that information or
    // the package to build failing cases.
    WriteAll(www() / packageName, package);
    VersionInfo info{version,
                     "2026-12-01",
                     packageName,
                     package.size(),
                     update::Sha256Hex(package),
                     *update::SignPackage(package, keys_.secretKeyHex)};
    WriteAll(www() / infoName, update::VersionInfoText(info));
    return info;
  }
  // Rewrites only the information file and leaves the package on the server as it was, so an
  // edited VersionInfo can disagree with the bytes actually served.
  void Publish(const std::string& infoName, const VersionInfo& info) {
    WriteAll(www() / infoName, update::VersionInfoText(info));
  }

  std::unique_ptr<NetworkUpdater> Updater(const std::string& infoUrl,
                                          const UpdaterConnection& connection = Direct()) {
    UpdateEndpoint endpoint;
    endpoint.informationUrl = QUrl(QString::fromStdString(infoUrl));
    endpoint.publicKey = keys_.publicKeyHex;
    endpoint.currentVersion = "2.0.30.5";
    endpoint.downloadFolder = QString::fromStdString(downloads().string());
    // Instead of opening the package, records its path for the checks and reports the hand-off as
    // done.
    endpoint.openPackage = [this](const QString& path) {
      opened_.push_back(path);
      return true;
    };
    auto updater = std::make_unique<NetworkUpdater>(endpoint, nullptr);
    updater->Configure(connection);
    return updater;
  }

  // Counts only the folder's direct entries, not entries in subfolders.
  std::size_t FilesIn(const fs::path& folder) const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
      ++count;
    return count;
  }

  lw::test::TempDir temp_;
  // The pair made in initTestCase. Every published signature uses its secret half, except in the
  // foreign-key case.
  update::SigningKeys keys_;
  // Owned server processes; cleanupTestCase terminates them.
  std::vector<std::unique_ptr<QProcess>> servers_;
  // Paths handed to openPackage. init clears this before each test.
  std::vector<QString> opened_;
  // The 200 KiB package published as the newer version and reused by the failure cases.
  std::string package_;

 private slots:
  // Two instances of the same script serve www(), the second demanding the credentials, and
  // tinyproxy then requires the same pair. All three must accept connections before any test runs.
  void initTestCase() {
    fs::create_directories(www());
    fs::create_directories(downloads());
    keys_ = update::MakeSigningKeys();
    const QString script = QStringLiteral(LW_UPDATE_SERVER_SCRIPT);
    const QString root = QString::fromStdString(www().string());
    Start(QStringLiteral(LW_PYTHON),
          {script, QStringLiteral("--port"), QString::number(kServerPort), QStringLiteral("--root"),
           root, QStringLiteral("--log"), QString::fromStdString(serverLog().string())});
    Start(QStringLiteral(LW_PYTHON),
          {script, QStringLiteral("--port"), QString::number(kAuthServerPort),
           QStringLiteral("--root"), root, QStringLiteral("--log"),
           QString::fromStdString(authLog().string()), QStringLiteral("--auth"),
           QStringLiteral("%1:%2").arg(QLatin1String(kUser), QLatin1String(kPassword))});
    const fs::path proxyConfig = temp_.path() / "tinyproxy.conf";
    WriteAll(proxyConfig, "Port " + std::to_string(kProxyPort) +
                              "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nLogLevel Connect\n"
                              "LogFile \"" +
                              proxyLog().string() + "\"\nBasicAuth " + kUser + " " + kPassword +
                              "\n");
    // -d keeps tinyproxy in the foreground, so the process QProcess holds is the one
    // cleanupTestCase terminates.
    Start(QStringLiteral(LW_TINYPROXY), {QStringLiteral("-d"), QStringLiteral("-c"),
                                         QString::fromStdString(proxyConfig.string())});
    // Start only waits for the process to launch; these checks wait until each port actually
    // accepts connections.
    for (const int port : {kServerPort, kAuthServerPort, kProxyPort})
      QVERIFY2(WaitForPort(port), qPrintable(QStringLiteral("nothing listens on %1").arg(port)));

    // A package of some size, so a download takes more than one read.
    package_.resize(200 * 1024);
    // Each byte is derived from its index so the content is not uniform.
    for (std::size_t i = 0; i < package_.size(); ++i)
      package_[i] = static_cast<char>((i * 7919) % 251);
    // same.json announces the running version and older.json a lower one, and both cases expect
    // NoUpdate. newer.json announces 2.1.0 with the large package.
    Publish("same.json", "2.0.30.5", "same.deb", "the running version");
    Publish("older.json", "2.0.29", "older.deb", "an older version");
    Publish("newer.json", "2.1.0", "linkwright_2.1.0_amd64.deb", package_);
    // A file that parses as no version information; its case expects NoInformationFile.
    WriteAll(www() / "garbage.json", "<html><body>Moved to our new site!</body></html>");
    // Valid version information after 4000 spaces. Its case fetches it under drop/ and expects
    // ConnectionLost.
    WriteAll(www() / "half.json",
             std::string(4000, ' ') + update::VersionInfoText({"2.1", "d", "x", 1, "", ""}));
  }

  // Each server gets up to 3 seconds to exit after being asked to terminate.
  void cleanupTestCase() {
    for (const auto& process : servers_) {
      process->terminate();
      process->waitForFinished(3000);
    }
  }

  // Clears the hand-offs so each test checks only the packages it opened itself.
  void init() { opened_.clear(); }

  void eachOutcomeOfTheTableIsReachedOverTheNetwork() {
    // The package is published normally, then the information file is rewritten so the download
    // goes through the drop/ path.
    VersionInfo dropped = Publish("dropped-package.json", "2.1.0", "dropped.deb", package_);
    dropped.url = "drop/dropped.deb";
    Publish("dropped-package.json", dropped);
    // Each row gives the information URL, the answer queued for the confirmation when one is
    // expected, and the outcome CheckNow must return.
    const struct {
      const char* name;
      std::string url;
      std::optional<ModalResult> answer;
      UpdateOutcome outcome;
    } cases[] = {
        {"same version", Base(kServerPort) + "same.json", {}, UpdateOutcome::NoUpdate},
        {"older version", Base(kServerPort) + "older.json", {}, UpdateOutcome::NoUpdate},
        {"404", Base(kServerPort) + "missing.json", {}, UpdateOutcome::NoInformationFile},
        {"not a version file",
         Base(kServerPort) + "garbage.json",
         {},
         UpdateOutcome::NoInformationFile},
        {"nobody listens", Base(9) + "newer.json", {}, UpdateOutcome::Unreachable},
        {"dropped information",
         Base(kServerPort) + "drop/half.json",
         {},
         UpdateOutcome::ConnectionLost},
        {"dropped package", Base(kServerPort) + "dropped-package.json", ModalResult::Yes,
         UpdateOutcome::ConnectionLost},
        {"declined", Base(kServerPort) + "newer.json", ModalResult::No, UpdateOutcome::Aborted},
    };
    // Fresh seams for every row. The queued answer must be used up and no dialog may go
    // unanswered, so a row that asks when it should not, or never asks, fails.
    for (const auto& c : cases) {
      auto seams = lw::test::DialogSeams::Install();
      if (c.answer) seams->Answer(*c.answer);
      QCOMPARE(Updater(c.url)->CheckNow(), c.outcome);
      QVERIFY2(seams->answers.empty() && seams->unanswered == 0, c.name);
      QVERIFY2(FilesIn(downloads()) == 0, c.name);  // nothing half-downloaded is left
    }
    // Detaches the message dialogs from the last row's seams before the checks below.
    adminlib::SetMessageDialogs(nullptr);
    // Declining asked before any byte of the package was fetched.
    QVERIFY(ReadAll(serverLog()).find("/linkwright_2.1.0_amd64.deb") == std::string::npos);
    QVERIFY(opened_.empty());
  }

  // One Yes answers the confirmation. The download must match package_ byte for byte and go to
  // openPackage, and the second of exactly two requests reports it.
  void aNewerVersionIsAskedForDownloadedCheckedAndHandedOn() {
    auto seams = lw::test::DialogSeams::Install();
    seams->Answer(ModalResult::Yes);
    auto updater = Updater(Base(kServerPort) + "newer.json");
    QCOMPARE(updater->CheckNow(), UpdateOutcome::Updated);
    QCOMPARE(seams->requests.size(), std::size_t{2});
    QCOMPARE(seams->requests[0].type, DialogType::Confirmation);
    // The confirmation joins its lines with \r and names both the updater's version and the
    // published one.
    QVERIFY(seams->requests[0].message.find("This version: 2.0.30.5\rNew version: 2.1.0 of "
                                            "2026-12-01") != std::string::npos);
    // The saved file keeps the package name given in the information file.
    const fs::path saved = downloads() / "linkwright_2.1.0_amd64.deb";
    QCOMPARE(ReadAll(saved), package_);
    QCOMPARE(opened_, std::vector<QString>{QString::fromStdString(saved.string())});
    QVERIFY(seams->LastMessage().starts_with("Update Downloaded\r\r"));
    QVERIFY(seams->LastMessage().find(saved.string()) != std::string::npos);
    QCOMPARE(FilesIn(downloads()), std::size_t{1});
    // The saved package is removed so later tests find downloads empty again.
    fs::remove(saved);
    adminlib::SetMessageDialogs(nullptr);
  }

  void cancellingTheProgressAbortsAndLeavesNothing() {
    // The package is fetched under slow/, so the progress dialog has time to show a value before
    // the download ends.
    VersionInfo slow = Publish("slow.json", "2.1.0", "slow.deb", package_);
    slow.url = "slow/slow.deb";
    Publish("slow.json", slow);
    auto seams = lw::test::DialogSeams::Install();
    seams->Answer(ModalResult::Yes);
    auto updater = Updater(Base(kServerPort) + "slow.json");
    int seenValue = -1;
    QTimer poll;
    poll.setInterval(20);
    // The timer can only fire while CheckNow processes events, so it acts during the download. It
    // clicks Cancel on the first visible progress dialog whose value is above zero and stops
    // polling.
    connect(&poll, &QTimer::timeout, this, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<QProgressDialog*>(widget);
        if (!progress || !progress->isVisible() || progress->value() <= 0) continue;
        seenValue = progress->value();
        poll.stop();
        const auto buttons = progress->findChildren<QAbstractButton*>();
        QVERIFY(!buttons.isEmpty());
        QCOMPARE(buttons.front()->text(), QStringLiteral("&Cancel"));
        buttons.front()->click();
      }
    });
    poll.start();
    QCOMPARE(updater->CheckNow(), UpdateOutcome::Aborted);
    // A value strictly between 0 and 100 shows the cancel came in the middle of the download.
    QVERIFY(seenValue > 0 && seenValue < 100);
    QCOMPARE(FilesIn(downloads()), std::size_t{0});
    adminlib::SetMessageDialogs(nullptr);
  }

  void aTamperedWronglySizedOrForeignSignedPackageIsRefusedAndDeleted() {
    // A second pair: signatures made with it must not verify against keys_.
    const update::SigningKeys foreignKeys = update::MakeSigningKeys();
    VersionInfo tampered = Publish("tampered.json", "2.1.0", "tampered.deb", package_);
    std::string changed = package_;
    // Flips one bit of byte 1000 after publishing, so the served bytes no longer match the
    // announced SHA-256.
    changed[1000] ^= 0x20;
    WriteAll(www() / "tampered.deb", changed);  // swapped on the server after signing
    VersionInfo bigger = Publish("bigger.json", "2.1.0", "bigger.deb", package_);
    // The package is 200 × 1024 = 204800 bytes. Announcing 204801 or 204799 gives the sizes quoted
    // in the cases below.
    bigger.size += 1;
    Publish("bigger.json", bigger);
    VersionInfo smaller = Publish("smaller.json", "2.1.0", "smaller.deb", package_);
    smaller.size -= 1;
    Publish("smaller.json", smaller);
    VersionInfo foreign = Publish("foreign.json", "2.1.0", "foreign.deb", package_);
    foreign.signature = *update::SignPackage(package_, foreignKeys.secretKeyHex);
    Publish("foreign.json", foreign);
    const struct {
      const char* info;
      const char* says;
    } cases[] = {
        {"tampered.json", "its SHA-256 is not the one"},
        {"bigger.json", "204800 bytes where 204801 were announced"},
        {"smaller.json", "larger than the 204799 bytes announced"},
        {"foreign.json", "its signature was not made with the distributor's key"},
    };
    // Each refusal must come as an Error dialog with the common heading, leave downloads empty and
    // never reach openPackage.
    for (const auto& c : cases) {
      auto seams = lw::test::DialogSeams::Install();
      seams->Answer(ModalResult::Yes);
      QCOMPARE(Updater(Base(kServerPort) + c.info)->CheckNow(), UpdateOutcome::Refused);
      QCOMPARE(seams->requests.back().type, DialogType::Error);
      QVERIFY2(seams->LastMessage().starts_with("Update Refused\r\rThe downloaded update was not "
                                                "installed and has been deleted:\r"),
               c.info);
      QVERIFY2(seams->LastMessage().find(c.says) != std::string::npos,
               seams->LastMessage().c_str());
      QVERIFY2(FilesIn(downloads()) == 0, c.info);
    }
    adminlib::SetMessageDialogs(nullptr);
    QVERIFY(opened_.empty());
  }

  void theServerIsGivenTheUserNameAndPasswordWhenItAsks() {
    const struct {
      const char* user;
      const char* password;
      UpdateOutcome outcome;
    } cases[] = {
        {"", "", UpdateOutcome::PasswordRefused},
        {kUser, "wrong", UpdateOutcome::PasswordRefused},
        {kUser, kPassword, UpdateOutcome::NoUpdate},
    };
    // On the auth server, no credentials and a wrong password both give PasswordRefused. The right
    // pair gives NoUpdate, because same.json announces the running version.
    for (const auto& c : cases) {
      UpdaterConnection connection = Direct();
      connection.httpUsername = c.user;
      connection.httpPassword = c.password;
      QCOMPARE(Updater(Base(kAuthServerPort) + "same.json", connection)->CheckNow(), c.outcome);
    }
    // The auth server's log must show an authenticated request for same.json answered with 200.
    QVERIFY(ReadAll(authLog()).find("/same.json auth 200") != std::string::npos);
  }

  void theProxyIsUsedWithItsPasswordAndBypassedForListedHosts() {
    UpdaterConnection connection;
    connection.proxyAccessType = "atUseProxy";
    connection.proxyServer = "127.0.0.1";
    connection.proxyPort = kProxyPort;
    connection.proxyByPass = "127.0.0.1;";
    connection.httpUsername = kUser;
    connection.httpPassword = kPassword;
    // 127.0.0.2 is not in the bypass list: through the proxy, which wants the password.
    QCOMPARE(
        Updater(Base(kServerPort, "127.0.0.2") + "same.json?via=proxy", connection)->CheckNow(),
        UpdateOutcome::NoUpdate);
    // The via= values only tag each request so the logs can tell them apart. The proxy logs the
    // absolute URL it forwarded, which shows this request went through it.
    QVERIFY(ReadAll(proxyLog()).find("GET http://127.0.0.2:8001/same.json?via=proxy") !=
            std::string::npos);
    // 127.0.0.1 is: straight to the server.
    QCOMPARE(Updater(Base(kServerPort) + "same.json?via=bypass", connection)->CheckNow(),
             UpdateOutcome::NoUpdate);
    // The bypassed request must be absent from the proxy log and present in the server log.
    QVERIFY(ReadAll(proxyLog()).find("via=bypass") == std::string::npos);
    QVERIFY(ReadAll(serverLog()).find("/same.json?via=bypass - 200") != std::string::npos);

    // A wrong proxy password gives PasswordRefused and a proxy port with no listener gives
    // Unreachable. Neither request may reach the server.
    UpdaterConnection wrong = connection;
    wrong.httpPassword = "wrong";
    QCOMPARE(Updater(Base(kServerPort, "127.0.0.2") + "same.json?via=wrong", wrong)->CheckNow(),
             UpdateOutcome::PasswordRefused);
    UpdaterConnection absent = connection;
    absent.proxyPort = 9;
    QCOMPARE(Updater(Base(kServerPort, "127.0.0.2") + "same.json?via=absent", absent)->CheckNow(),
             UpdateOutcome::Unreachable);
    QVERIFY(ReadAll(serverLog()).find("via=wrong") == std::string::npos);
  }

  void preconfigFollowsTheSystemsProxyAndDirectIgnoresIt() {
    // main cleared every proxy variable, so atPreconfig only finds the test proxy because it is
    // set here. atDirect must ignore the same variable.
    qputenv("http_proxy", "http://127.0.0.1:8888");
    UpdaterConnection connection;
    connection.proxyAccessType = "atPreconfig";
    connection.httpUsername = kUser;
    connection.httpPassword = kPassword;
    QCOMPARE(
        Updater(Base(kServerPort, "127.0.0.2") + "same.json?via=system", connection)->CheckNow(),
        UpdateOutcome::NoUpdate);
    connection.proxyAccessType = "atDirect";
    QCOMPARE(
        Updater(Base(kServerPort, "127.0.0.2") + "same.json?via=direct", connection)->CheckNow(),
        UpdateOutcome::NoUpdate);
    // Unset again so later tests see no system proxy.
    qunsetenv("http_proxy");
    const std::string proxied = ReadAll(proxyLog());
    QVERIFY(proxied.find("same.json?via=system") != std::string::npos);
    QVERIFY(proxied.find("via=direct") == std::string::npos);
  }

  // A full main window is opened per case with a network updater injected, and its menu item is
  // triggered. The only message must be the window's wording for that outcome, and the item must
  // be enabled again afterwards.
  void theWindowShowsEachOutcomeInItsOwnWords() {
    const struct {
      const char* url;
      const char* text;
    } cases[] = {
        {"same.json",
         "No Update Available.\r\rCurrently you are using the latest\rversion of the the "
         "program.\r"},
        {"missing.json",
         "No Information File Found.\r\rCannot locate version info file for this program\rplease "
         "try again later.\r"},
    };
    for (const auto& c : cases) {
      WindowFixture fixture;
      ProgramContext context = fixture.Context();
      // The injected updater replaces the window's own; the unique_ptr converts into the context's
      // shared_ptr.
      context.updater = std::shared_ptr<NetworkUpdater>(Updater(Base(kServerPort) + c.url));
      MainWindow& window = fixture.Open(std::move(context));
      // The menu text carries the compiled program version.
      QCOMPARE(window.menus().checkForUpdates->text(),
               QStringLiteral("&Check For Updates - Current Version ") +
                   QString::fromUtf8(kProgramVersion.data(),
                                     static_cast<qsizetype>(kProgramVersion.size())));
      // The stored settings reach the updater at start: atPreconfig, with no system proxy here.
      window.menus().checkForUpdates->trigger();
      QCOMPARE(fixture.seams->Messages(), std::vector<std::string>{c.text});
      QVERIFY(window.menus().checkForUpdates->isEnabled());
    }
  }

  void aBuildWithoutAnAddressSaysSoPlainly() {
    // Only meaningful when the build has no update address compiled in.
    if (!kUpdateInfoUrl.empty()) QSKIP("this build was configured with an update address");
    WindowFixture fixture;
    MainWindow& window = fixture.Open();  // the window's own updater, as built
    window.menus().checkForUpdates->trigger();
    // Exactly one dialog, which says live update is not set up.
    QCOMPARE(fixture.seams->requests.size(), std::size_t{1});
    QVERIFY(fixture.seams->LastMessage().starts_with("Live Update Is Not Set Up\r\r"));
  }
};

}  // namespace
}  // namespace lw::app::ui::test

// Enters a private network namespace before Qt starts, so the fixed ports and loopback hosts
// belong to this process alone. When that fails, the whole program reports a skip with status 77,
// which Automake-style harnesses treat as skipped.
int main(int argc, char** argv) {
  std::string reason;
  if (!lw::app::ui::test::EnterPrivateNetwork(&reason)) {
    std::cout << "SKIP: " << reason << "\n";
    return 77;
  }
  // The host's proxy settings mean nothing in here; the tests set their own.
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY"})
    qunsetenv(name);
  // Created after the proxy variables are cleared. qExec then runs the private slots in order and
  // returns non-zero if any test failed.
  QApplication application(argc, argv);
  lw::app::ui::test::NetworkUpdateTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "NetworkUpdateTest.moc"
