// The alternate credentials list and its add/edit dialog, and their file shared with the runner.
#include <QTest>
#include <QTimer>
#include <sstream>

#include "app/cli/RunCli.h"
#include "engine/credentials/AltCredentials.h"
#include "engine/credentials/AltCredentialsFile.h"
#include "engine/credentials/DefaultCredential.h"
#include "gui/window/dialogs/AltCredentialsDialog.h"
#include "platform/HostFacilities.h"
#include "tests/gui/window/WindowFixture.h"

namespace lw::app::ui::test {
namespace {

using adminlib::ModalResult;

// The zero-delay timer, with `dialog` as its context, fires only once the dialog's modal loop is
// processing events, and it is dropped if the dialog is destroyed first. Rejecting a dialog that
// `act` left visible ends that modal loop, so a failed check inside `act` cannot hang the test.
void WhenOpen(QDialog* dialog, std::function<void()> act) {
  QTimer::singleShot(0, dialog, [dialog, act = std::move(act)] {
    act();
    if (dialog->isVisible()) dialog->reject();
  });
}

/// Every text the grid shows.
std::string GridTexts(const QTableView* grid) {
  std::string texts;
  const QAbstractItemModel* model = grid->model();
  for (int row = 0; row < model->rowCount(); ++row)
    for (int column = 0; column < model->columnCount(); ++column)
      texts += model->index(row, column).data().toString().toStdString() + "|";
  return texts;
}

class CredentialsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void addedInTheWindowTheRunnerReachesTheLockedMachine() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    AltCredentialsDialog* list = window.credentialsDialog();
    AltCredentialEditDialog* editor = list->editDialog();
    std::vector<std::string> stayedOpen;
    // These checks are queued before the menu trigger near the end opens the list modally, so they
    // run inside the list's own event loop.
    WhenOpen(list, [&] {
      // With no credentials yet, only Add is enabled.
      QVERIFY(list->addAction()->isEnabled());
      QVERIFY(!list->editAction()->isEnabled());
      QVERIFY(!list->clearAllAction()->isEnabled());
      // The editor's checks must be queued before Add opens it, because `trigger` does not return
      // until the modal editor closes.
      WhenOpen(editor, [&] {
        QCOMPARE(editor->okButton()->text(), QStringLiteral("&Add"));
        QTest::keyClicks(editor->domain(), "corp");
        // Typed text is shown in upper case, so "corp" becomes "CORP".
        QCOMPARE(editor->domain()->text(), QStringLiteral("CORP"));
        QTest::keyClicks(editor->userName(), "Administrator");
        // OK stays disabled until a password is typed.
        QVERIFY(!editor->okButton()->isEnabled());
        QTest::keyClicks(editor->password(), "L0cal!");
        QCOMPARE(editor->password()->echoMode(), QLineEdit::Password);
        QVERIFY(editor->okButton()->isEnabled());
        QTest::mouseClick(editor->okButton(), Qt::LeftButton);
      });
      list->addAction()->trigger();
      // The same domain in another case ("Corp") is refused: the editor stays open, its message is
      // recorded, and focus returns to the domain field.
      WhenOpen(editor, [&] {
        QTest::keyClicks(editor->domain(), "Corp");
        QTest::keyClicks(editor->userName(), "other");
        QTest::keyClicks(editor->password(), "x");
        QTest::mouseClick(editor->okButton(), Qt::LeftButton);
        if (editor->isVisible()) stayedOpen.push_back(fixture.seams->LastMessage());
        QCOMPARE(QApplication::focusWidget(), editor->domain());
      });
      list->addAction()->trigger();
      // The checks expect this third Add to open the editor on the existing CORP record, with the
      // domain locked and the button reading "&Edit".
      WhenOpen(editor, [&] {
        QVERIFY(!editor->domain()->isEnabled());
        QVERIFY(!editor->domainLabel()->isEnabled());
        QCOMPARE(editor->okButton()->text(), QStringLiteral("&Edit"));
        editor->description()->setText(QStringLiteral("LOCKED01's own administrator"));
        QTest::mouseClick(editor->okButton(), Qt::LeftButton);
      });
      const QPoint domainCell =
          list->grid()->visualRect(list->grid()->model()->index(0, 0)).center();
      // Clicking the first row's domain cell selects it, which enables Edit.
      QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, domainCell);
      QTest::mouseDClick(list->grid()->viewport(), Qt::LeftButton, {}, domainCell);
      QVERIFY(list->editAction()->isEnabled());
      const std::string shown = GridTexts(list->grid());
      // The password column is masked, and the description set in the third editor session is
      // shown.
      QVERIFY2(shown == "CORP|Administrator|********|LOCKED01's own administrator|", shown.c_str());
      // OK closes the list, so the menu trigger below returns.
      QTest::mouseClick(list->okButton(), Qt::LeftButton);
    });
    window.menus().alternateCredentials->trigger();
    // Only the case-changed duplicate was refused.
    QCOMPARE(stayedOpen, std::vector<std::string>{"Domain/Workgroup already exist!"});
    // Three Add triggers leave one record: the duplicate was refused and the third session edited
    // in place.
    QCOMPARE(window.altCredentials().RecordCount(), std::size_t{1});

    // The file holds the password sealed, never in clear nor in plain Base64.
    const std::string file =
        lw::test::ReadText(fixture.programFolder() / engine::kAltCredentialsFileName);
    QVERIFY(file.find("sealed:") != std::string::npos);
    QVERIFY(file.find("L0cal!") == std::string::npos);
    QVERIFY(file.find(engine::EncodeAltPassword("L0cal!")) == std::string::npos);

    // The runner, as the same user, reaches LOCKED01 with it.
    const auto cli = [&](std::vector<std::string> args) {
      // Global options go before the command, so the runner uses the fixture's lab and the same
      // program and config folders whose credentials file the window wrote.
      args.insert(args.begin(), {"linkwright-cli", "--lab", fixture.lab.string(), "--program-dir",
                                 fixture.programFolder().string(), "--config-dir",
                                 fixture.configFolder().string()});
      std::ostringstream out, err;
      return cli::RunCli(args, out, err);
    };
    const std::string failed = (fixture.temp.path() / "failed.fcl").string();
    // This adds the "Notepad Link" definition that both create commands name.
    QCOMPARE(cli({"definitions", "add", "--demo"}), 0);
    // Without alternate credentials the create on the locked machine returns 1, and with them it
    // returns 0, so the difference rests on the saved CORP record.
    QCOMPARE(cli({"create", "CORP\\LOCKED01", "--definition", "Notepad Link", "--failed", failed,
                  "--no-alt-credentials"}),
             1);
    QCOMPARE(cli({"create", "CORP\\LOCKED01", "--definition", "Notepad Link", "--failed", failed,
                  "--alt-credentials"}),
             0);
  }

  void aFileTheRunnerWroteOpensInTheWindow() {
    WindowFixture fixture;
    // The runner reads the password from this stream, as a user would type it, ending in a
    // newline.
    std::istringstream password("Adm1n!\n");
    std::ostringstream out, err;
    QCOMPARE(cli::RunCli({"linkwright-cli", "--program-dir", fixture.programFolder().string(),
                          "--config-dir", fixture.configFolder().string(), "credentials", "add",
                          "work", "--user", "WORK\\admin"},
                         out, err, false, &password),
             0);
    MainWindow& window = fixture.Open();
    // The record was written with domain "work" and is looked up as "Work", so the lookup is
    // expected to ignore case.
    const auto found = engine::FindAlternateCredential(window.altCredentials(), "Work");
    QVERIFY(found.has_value());
    QCOMPARE(found->userName, std::string("WORK\\admin"));
    QCOMPARE(found->password, std::string("Adm1n!"));
    // Opening raised no message box; if it did, the last message is printed.
    QVERIFY2(fixture.seams->requests.empty(), fixture.seams->LastMessage().c_str());
  }

  void theDefaultLogonSetInTheWindowIsTheRunnersAndKeepsItsPassword() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    AltCredentialsDialog* list = window.credentialsDialog();
    DefaultLogonDialog* logon = list->defaultLogonDialog();
    const auto listed = [&] {
      std::ostringstream out, err;
      cli::RunCli({"linkwright-cli", "--program-dir", fixture.programFolder().string(),
                   "--config-dir", fixture.configFolder().string(), "credentials", "list"},
                  out, err);
      return out.str();
    };
    // A password logon without a password is refused and nothing is saved.
    logon->Prepare();
    QVERIFY(!logon->removeButton()->isEnabled());
    QTest::keyClicks(logon->domain(), "labnet");
    QCOMPARE(logon->domain()->text(), QStringLiteral("LABNET"));
    QTest::keyClicks(logon->userName(), "Administrator");
    // Save returns false, keeps nothing, and reports why.
    QVERIFY(!logon->Save());
    QCOMPARE(fixture.seams->LastMessage(), std::string("the default logon needs a password"));
    QTest::keyClicks(logon->password(), "S3cret#7");
    QVERIFY(logon->Save());
    QCOMPARE(listed(), std::string("(default logon)\tLABNET\\Administrator\tpassword\n"));
    const std::string file =
        lw::test::ReadText(fixture.programFolder() / engine::kDefaultCredentialFileName);
    QVERIFY(file.find("S3cret#7") == std::string::npos);

    // Opened again, the password is not shown; Kerberos with the fallback keeps the saved one.
    logon->Prepare();
    QVERIFY(logon->password()->text().isEmpty());
    QVERIFY(logon->removeButton()->isEnabled());
    // The method is chosen by its item data, the enum value, not by its list position.
    logon->method()->setCurrentIndex(
        logon->method()->findData(static_cast<int>(engine::LogonMethod::KerberosThenPassword)));
    // Saving with the password field empty still succeeds; the engine load below confirms the
    // stored password was kept.
    QVERIFY(logon->Save());
    platform::Platform host;
    // A separate host is built on the same config folder, so the password is unsealed by the
    // engine rather than read back from the dialog.
    platform::AddHostFacilities(host, fixture.configFolder(), {"linkwright"});
    const engine::DefaultCredentialLoad loaded =
        engine::LoadDefaultCredential(host, fixture.programFolder());
    QVERIFY(loaded.credential.has_value());
    QCOMPARE(loaded.credential->password, std::string("S3cret#7"));
    QCOMPARE(listed(), std::string("(default logon)\tLABNET\\Administrator\tkerberos+password\n"));
    // Remove deletes the saved logon, so the runner then lists nothing.
    logon->Remove();
    QCOMPARE(listed(), std::string());
  }

  void deleteAndClearAskAndCancelKeepsTheFile() {
    WindowFixture fixture;
    MainWindow& window = fixture.Open();
    for (const char* domain : {"ONE", "TWO"})
      engine::AddAltCredential(window.altCredentials(), {domain, "user", "pw", ""});
    AltCredentialsDialog* list = window.credentialsDialog();
    WhenOpen(list, [&] {
      // The seam answers the next confirmation prompt; "No" must leave both records in place.
      fixture.seams->Answer(ModalResult::No);
      list->clearAllAction()->trigger();
      QCOMPARE(window.altCredentials().RecordCount(), std::size_t{2});
      fixture.seams->Answer(ModalResult::Yes);
      QTest::keyClick(list->grid(), Qt::Key_Delete);  // the first row, current at opening
      // Once the first row is deleted, TWO moves up to row 0.
      QCOMPARE(window.altCredentials().TextAt(0, engine::kAltDomainField), std::string("TWO"));
      fixture.seams->Answer(ModalResult::Yes);
      list->deleteAction()->trigger();
      // After the last record is deleted, Edit, Delete and Clear all are disabled.
      QVERIFY(!list->editAction()->isEnabled());
      QVERIFY(!list->deleteAction()->isEnabled());
      QVERIFY(!list->clearAllAction()->isEnabled());
      QTest::keyClick(list, Qt::Key_Escape);
    });
    window.menus().alternateCredentials->trigger();
    // Each confirmation text ends in "\r"; the refused clear is recorded too.
    QCOMPARE(fixture.seams->Messages(),
             (std::vector<std::string>{"Do you want to clear all items?\r",
                                       "Do you want to delete selected item?\r",
                                       "Do you want to delete selected item?\r"}));
    // With no records left, no credentials file remains in the program folder.
    QVERIFY(!std::filesystem::exists(fixture.programFolder() / engine::kAltCredentialsFileName));
  }
};

}  // namespace
}  // namespace lw::app::ui::test

// QTEST_MAIN supplies `main`, and the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(lw::app::ui::test::CredentialsDialogTest)
#include "CredentialsDialogTest.moc"
