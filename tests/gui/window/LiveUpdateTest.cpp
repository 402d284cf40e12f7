// The live-update settings dialog, their application to the updater and the check's outcomes.
#include <QTest>
#include <QTimer>

#include "app/settings/PreferenceText.h"
#include "definitions/DefinitionEditing.h"
#include "gui/window/dialogs/LiveUpdateDialog.h"
#include "tests/gui/window/WindowFixture.h"

namespace lw::app::ui::test {
namespace {

class LiveUpdateTest : public QObject {
  Q_OBJECT

 private slots:
  // Opening the window with no stored settings applies the defaults to the updater once:
  // configured() counts each application of settings, so 1 here means the startup applied them a
  // single time.
  void firstStartAppliesTheDefaultsOnce() {
    WindowFixture fixture;
    fixture.updater = std::make_shared<OfflineUpdater>();
    fixture.Open();
    QCOMPARE(fixture.updater->configured(), 1);
    QCOMPARE(fixture.updater->connection().proxyAccessType, std::string("atPreconfig"));
    QCOMPARE(fixture.updater->connection().proxyByPass, std::string("127.0.0.1;"));
    QCOMPARE(fixture.updater->connection().proxyPort, 8080);
    // The shown values are what that single startup application passed on, so they are the
    // defaults as the updater receives them.
    QCOMPARE(fixture.updater->checks(), 0);  // never checks unasked
  }

  // A bad stored proxy port is reported once at startup and the settings are not applied, while
  // the definitions stored beforehand still load.
  void aBadStoredPortIsSaidAndTheDefinitionsStillLoad() {
    WindowFixture fixture;
    fixture.updater = std::make_shared<OfflineUpdater>();
    {
      // The store is scoped so its shortcut definitions are saved and the store destroyed before
      // the window opens and reads that folder.
      definitions::DefinitionStore store(fixture.programFolder());
      definitions::StoreDefinitionValues(store.TableOf(definitions::DefinitionKind::Normal),
                                         definitions::EditorMode::Add,
                                         definitions::DemoDefinitionValues());
      QVERIFY(store.SaveShortcutDefinitions());
    }
    ProgramContext context = fixture.Context();
    // The port is written as text, so "80a" reaches the startup read unparsed; it yields one
    // message request and leaves configured() at 0.
    QVERIFY(WritePreferenceText(*context.platform->preferences, kLiveUpdateKey, kProxyPortValue,
                                "80a"));
    MainWindow& window = fixture.Open(std::move(context));
    QCOMPARE(fixture.seams->requests.size(), std::size_t{1});
    QVERIFY(fixture.seams->LastMessage().starts_with("'80a' is not a valid proxy port"));
    QCOMPARE(fixture.updater->configured(), 0);
    // One record in the Normal table shows the definitions saved above still loaded despite the
    // bad port.
    QCOMPARE(window.definitions().TableOf(definitions::DefinitionKind::Normal).RecordCount(),
             std::size_t{1});
  }

  void okWritesAndAppliesCancelAndEscPutBackDefaultWritesNothing() {
    WindowFixture fixture;
    fixture.updater = std::make_shared<OfflineUpdater>();
    MainWindow& window = fixture.Open();
    LiveUpdateDialog* dialog = window.liveUpdateDialog();
    // The zero-delay timer runs the action once the dialog shown by the trigger is running its own
    // event loop; the reject afterwards ends any dialog the action left open, so a failing step
    // cannot leave the test waiting.
    const auto open = [&](std::function<void()> act) {
      QTimer::singleShot(0, dialog, [dialog, act = std::move(act)] {
        act();
        if (dialog->isVisible()) dialog->reject();
      });
      window.menus().liveUpdateSettings->trigger();
    };
    // OK with the port box cleared: configured() goes from 1 to 2, the updater gets port 8080 in
    // its place, and access-type index 2 arrives as "atUseProxy".
    open([dialog] {
      dialog->httpUsername()->setText(QStringLiteral("updates"));
      dialog->httpPassword()->setText(QStringLiteral("s3cret!"));
      dialog->proxyAccessType()->setCurrentIndex(2);
      dialog->proxyServer()->setText(QStringLiteral("proxy.corp"));
      dialog->proxyPort()->clear();
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    QCOMPARE(fixture.updater->configured(), 2);
    QCOMPARE(fixture.updater->connection().proxyPort, 8080);
    QCOMPARE(fixture.updater->connection().httpPassword, std::string("s3cret!"));
    QCOMPARE(fixture.updater->connection().proxyAccessType, std::string("atUseProxy"));

    // Default refills the boxes (empty server, port "8080") only in the dialog; Cancel drops them,
    // so configured() stays at 2.
    open([dialog] {
      QTest::mouseClick(dialog->defaultButton(), Qt::LeftButton);
      QCOMPARE(dialog->proxyServer()->text(), QString());
      QCOMPARE(dialog->proxyPort()->text(), QStringLiteral("8080"));
      QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    // Escape discards the typed server too; the check below shows the box back at the last
    // accepted "proxy.corp".
    open([dialog] {
      dialog->proxyServer()->setText(QStringLiteral("typed"));
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QCOMPARE(dialog->proxyServer()->text(), QStringLiteral("proxy.corp"));
    QCOMPARE(fixture.updater->configured(), 2);

    // A new start reads what OK wrote, the password unsealed.
    fixture.window.reset();
    // The settings are read straight from the platform once the window is gone: the port is stored
    // as the empty text OK saw, even though 8080 was applied.
    const LiveUpdateReadResult read = ReadLiveUpdateSettings(*fixture.Context().platform);
    QCOMPARE(read.settings.httpPassword, std::string("s3cret!"));
    QCOMPARE(read.settings.proxyPort, std::string());
    // Every regular file under the config folder is searched, so the password must not appear as
    // plain text in any of them.
    for (const auto& file : std::filesystem::recursive_directory_iterator(fixture.configFolder()))
      if (file.is_regular_file())
        QVERIFY(lw::test::ReadText(file.path()).find("s3cret!") == std::string::npos);
  }

  // Each outcome is paired with its dialog type and message start. Clearing the seams per round
  // makes the single request the one this check showed, and five triggers give checks() == 5.
  void eachOutcomeOfACheckShowsItsMessage() {
    WindowFixture fixture;
    fixture.updater = std::make_shared<OfflineUpdater>();
    MainWindow& window = fixture.Open();
    using adminlib::DialogType;
    const struct {
      UpdateOutcome outcome;
      DialogType type;
      const char* start;
    } cases[] = {
        {UpdateOutcome::Aborted, DialogType::Information, "Live Update Aborted\r\r"},
        {UpdateOutcome::ConnectionLost, DialogType::Error, "Connection Lost\r\r"},
        {UpdateOutcome::Unreachable, DialogType::Error, "Live Update Server - Unreachable\r\r"},
        {UpdateOutcome::NoInformationFile, DialogType::Error, "No Information File Found.\r\r"},
        {UpdateOutcome::NoUpdate, DialogType::Information, "No Update Available.\r\r"},
    };
    for (const auto& c : cases) {
      fixture.seams->Clear();
      fixture.updater->SetOutcome(c.outcome);
      window.menus().checkForUpdates->trigger();
      QCOMPARE(fixture.seams->requests.size(), std::size_t{1});
      QCOMPARE(fixture.seams->requests.back().type, c.type);
      QVERIFY2(fixture.seams->LastMessage().starts_with(c.start), c.start);
    }
    QCOMPARE(fixture.updater->checks(), 5);
  }
};

}  // namespace
}  // namespace lw::app::ui::test

QTEST_MAIN(lw::app::ui::test::LiveUpdateTest)
#include "LiveUpdateTest.moc"
