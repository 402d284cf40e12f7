// Every menu and every window of the program: no two commands the user can reach at once share
// an access key (Alt+letter in a window, the underlined letter in a menu).
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <map>
#include <set>

#include "gui/window/HelpWindows.h"
#include "gui/window/definitions/DefinitionDatabaseWindow.h"
#include "gui/window/definitions/DefinitionPicker.h"
#include "gui/window/dialogs/ActiveMachinesDialog.h"
#include "gui/window/dialogs/AddIpRangeDialog.h"
#include "gui/window/dialogs/AltCredentialsDialog.h"
#include "gui/window/dialogs/LiveUpdateDialog.h"
#include "gui/window/dialogs/SettingsDialog.h"
#include "gui/window/fetch/FetchVariablesWindow.h"
#include "gui/window/machines/AddMachinesDialog.h"
#include "gui/window/machines/AddViaIpRangeWindow.h"
#include "gui/window/machines/AdminRightsWindow.h"
#include "gui/window/machines/DisconnectedMachinesWindow.h"
#include "gui/window/machines/EditBasicDataDialog.h"
#include "gui/window/machines/FetchFromDateDialog.h"
#include "gui/window/machines/FetchedMachinesWindow.h"
#include "gui/window/machines/MachineToolCommands.h"
#include "gui/window/machines/ScanDomainDialog.h"
#include "gui/window/machines/ScanIpRangeDialog.h"
#include "gui/window/machines/UserPasswordDialog.h"
#include "gui/window/tree/CustomFilterDialog.h"
#include "tests/gui/window/WindowFixture.h"

namespace lw::app::ui::test {
namespace {

/// The access key of a caption, upper case: the character after a single "&" ("&&" is a plain
/// ampersand); none when the caption has none.
std::optional<QChar> AccessKey(const QString& caption) {
  // The loop stops one short of the end, so a trailing "&" gives no key, and "&&" skips both
  // characters. For example, "M&&M" has no key and "Mer&ge" gives 'G'.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1].toUpper();
    ++i;
  }
  return std::nullopt;
}

/// Where a control can be reached: for each stack of pages above it (a tab widget's pages),
/// the page it is on. Two controls clash only when they can be shown together.
using Pages = std::map<const QStackedWidget*, int>;

// One caption that may carry an access key, with the stack pages that must be current for it to
// show.
struct KeyUse {
  QString caption;
  Pages pages;
};

bool ShownTogether(const Pages& a, const Pages& b) {
  // Two uses clash unless some stack they both sit under shows a different page for each. Stacks
  // that only one of them sits under never separate them.
  for (const auto& [stack, page] : a)
    if (const auto other = b.find(stack); other != b.end() && other->second != page) return false;
  return true;
}

/// The control is shown when its page is: hidden by nothing but a stack's choice of page.
bool Reachable(const QWidget* widget, const QWidget* window, Pages& pages) {
  // The walk stops at the window, recording along the way which page of each stack holds the
  // control. A hidden widget that is a stack's page still counts as reachable, since the stack
  // hides its other pages, but any other hidden widget on the way makes the control unreachable.
  for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
    const auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget());
    if (stack) pages[stack] = stack->indexOf(const_cast<QWidget*>(w));
    if (w->isHidden() && !stack) return false;
  }
  return true;
}

/// The captions of a window that answer Alt+letter: buttons, labels with a buddy, group boxes,
/// tabs and the menu bar's titles.
std::vector<KeyUse> WindowCaptions(QWidget& window) {
  std::vector<KeyUse> uses;
  // Each control is added with its own pages, so two tabs of one bar share the same pages and can
  // clash.
  const auto add = [&](QWidget* control, const QString& caption) {
    Pages pages;
    if (Reachable(control, &window, pages)) uses.push_back({caption, pages});
  };
  for (QWidget* control : window.findChildren<QWidget*>()) {
    // Controls inside a child dialog belong to that dialog's own window and are checked when that
    // dialog is.
    if (control->window() != &window) continue;  // a dialog of its own
    if (auto* button = qobject_cast<QAbstractButton*>(control)) add(button, button->text());
    // A label answers Alt+letter only when it has a buddy to pass the focus to.
    if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy())
      add(label, label->text());
    if (auto* group = qobject_cast<QGroupBox*>(control)) add(group, group->title());
    if (auto* tabs = qobject_cast<QTabBar*>(control)) {
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i)) add(tabs, tabs->tabText(i));
    }
    if (auto* bar = qobject_cast<QMenuBar*>(control)) {
      for (QAction* title : bar->actions())
        if (title->isVisible()) add(bar, title->text());
    }
  }
  return uses;
}

/// "caption" and "caption" share &X, one line per clash.
std::vector<std::string> Clashes(const std::vector<KeyUse>& uses) {
  std::vector<std::string> clashes;
  // Each pair is compared once (j > i), so three captions sharing a key give three lines.
  for (std::size_t i = 0; i < uses.size(); ++i) {
    const auto key = AccessKey(uses[i].caption);
    if (!key) continue;
    for (std::size_t j = i + 1; j < uses.size(); ++j) {
      if (AccessKey(uses[j].caption) == key && ShownTogether(uses[i].pages, uses[j].pages))
        clashes.push_back("\"" + uses[i].caption.toStdString() + "\" and \"" +
                          uses[j].caption.toStdString() + "\" share &" +
                          QString(*key).toStdString());
    }
  }
  return clashes;
}

std::vector<std::string> MenuClashes(QMenu& menu) {
  // Emitting aboutToShow lets menus that add their items when opened fill themselves before they
  // are read.
  emit menu.aboutToShow();  // menus that fill themselves when opened
  std::vector<KeyUse> uses;
  for (QAction* item : menu.actions())
    if (item->isVisible() && !item->isSeparator()) uses.push_back({item->text(), {}});
  std::vector<std::string> clashes = Clashes(uses);
  for (std::string& clash : clashes)
    clash = "menu \"" + menu.title().toStdString() + "\": " + clash;
  return clashes;
}

/// Every clash of a window and of its menus (menu bar, buttons' drop-downs, pop-up menus).
std::vector<std::string> AllClashes(QWidget& window, const std::string& name) {
  std::vector<std::string> clashes;
  for (std::string& clash : Clashes(WindowCaptions(window)))
    clashes.push_back(name + ": " + clash);
  // The set keeps a menu that is both a child and an action's menu from being checked twice.
  std::set<QMenu*> menus;
  for (QMenu* menu : window.findChildren<QMenu*>())
    menus.insert(menu);
  for (QAction* action : window.findChildren<QAction*>())
    if (action->menu()) menus.insert(action->menu());
  for (QMenu* menu : menus)
    for (std::string& clash : MenuClashes(*menu))
      clashes.push_back(name + ": " + clash);
  return clashes;
}

/// Opens one of the program's windows; the window answers it, or `keep` holds it.
using Kept = std::vector<std::unique_ptr<QWidget>>;
using Opener = std::function<QWidget*(MainWindow&, Kept& keep)>;

// The unique_ptr moves into keep, which outlives the check. The returned pointer stays valid as
// long as keep does.
template <typename Window>
QWidget* Keep(Kept& keep, std::unique_ptr<Window> window) {
  keep.push_back(std::move(window));
  return keep.back().get();
}

// Appends one scanned CORP machine under the list's guard and returns its number, for
// EditBasicDataDialog to open.
std::int32_t SomeMachine(MainWindow& window) {
  discovery::MachineRecord record;
  record.provider = "Microsoft Windows Network";
  record.domain = "CORP";
  record.machine = "XP01";
  record.flags = discovery::kContentScanned | discovery::kContentIPAddress;
  const auto guard = window.machines().Guard();
  return window.machines().Append(record);
}

/// Every window of the program, opened as a user would (or as its command builds it).
const std::vector<std::pair<const char*, Opener>>& Windows() {
  // The list is built once, because the _data slot and every row call Windows() again.
  static const std::vector<std::pair<const char*, Opener>> windows = [] {
    std::vector<std::pair<const char*, Opener>> all;
    const auto row = [&all](const char* name, Opener open) {
      all.emplace_back(name, std::move(open));
    };
    row("main window", [](MainWindow& w, Kept&) -> QWidget* { return &w; });
    row("settings", [](MainWindow& w, Kept&) -> QWidget* { return w.settingsDialog(); });
    row("add IP range to queue",
        [](MainWindow& w, Kept&) -> QWidget* { return w.addIpRangeDialog(); });
    row("shortcut database",
        [](MainWindow& w, Kept&) -> QWidget* { return w.definitionDatabase(); });
    for (const auto kind :
         {definitions::DefinitionKind::Normal, definitions::DefinitionKind::FileCopy,
          definitions::DefinitionKind::DirectoryCopy}) {
      // One row per definition kind, each opening the database's editor for that kind.
      row(kind == definitions::DefinitionKind::Normal     ? "normal editor"
          : kind == definitions::DefinitionKind::FileCopy ? "file copy editor"
                                                          : "directory copy editor",
          [kind](MainWindow& w, Kept&) -> QWidget* {
            return w.definitionDatabase()->editor(kind);
          });
    }
    for (const auto purpose : {ChooserPurpose::Create, ChooserPurpose::Remove}) {
      row(purpose == ChooserPurpose::Create ? "picker to create" : "picker to remove",
          [purpose](MainWindow& w, Kept&) -> QWidget* {
            // The picker is prepared for its purpose before it is checked, because what it shows
            // depends on it.
            w.definitionPicker()->Prepare(purpose);
            return w.definitionPicker();
          });
    }
    row("alternate credentials",
        [](MainWindow& w, Kept&) -> QWidget* { return w.credentialsDialog(); });
    row("alternate credential editor",
        [](MainWindow& w, Kept&) -> QWidget* { return w.credentialsDialog()->editDialog(); });
    row("live update settings",
        [](MainWindow& w, Kept&) -> QWidget* { return w.liveUpdateDialog(); });
    row("fetch variables", [](MainWindow& w, Kept&) -> QWidget* { return w.fetchWindow(); });
    row("help", [](MainWindow& w, Kept& keep) -> QWidget* {
      return Keep(keep, std::make_unique<HelpWindow>(&w));
    });
    row("add machines", [](MainWindow& w, Kept&) -> QWidget* {
      // These windows are built by their commands, so the command runs first and the accessor then
      // returns the window it made.
      w.machineTools().AddMachines();
      return w.machineTools().addMachinesDialog();
    });
    row("scan domain", [](MainWindow& w, Kept&) -> QWidget* {
      w.machineTools().ScanDomain();
      return w.machineTools().scanDomainDialog();
    });
    row("scan IP range", [](MainWindow& w, Kept&) -> QWidget* {
      w.machineTools().ScanIpRange();
      return w.machineTools().scanIpRangeDialog();
    });
    row("add machines via IP range", [](MainWindow& w, Kept&) -> QWidget* {
      w.machineTools().AddViaIpRange();
      return w.machineTools().addViaIpRangeWindow();
    });
    row("disconnected machines", [](MainWindow& w, Kept&) -> QWidget* {
      w.machineTools().DisplayRedMachines();
      return w.machineTools().disconnectedWindow();
    });
    row("admin rights", [](MainWindow& w, Kept& keep) -> QWidget* {
      return Keep(keep, std::make_unique<AdminRightsWindow>(w.machineTools().context(),
                                                            std::vector<std::int32_t>{}, &w));
    });
    row("edit data", [](MainWindow& w, Kept& keep) -> QWidget* {
      return Keep(keep, std::make_unique<EditBasicDataDialog>(w.machineTools().context(),
                                                              SomeMachine(w), &w));
    });
    row("fetched machines", [](MainWindow& w, Kept& keep) -> QWidget* {
      return Keep(keep, std::make_unique<FetchedMachinesWindow>(w.machines(), 0.0, &w));
    });
    row("fetch from date", [](MainWindow& w, Kept& keep) -> QWidget* {
      return Keep(keep, std::make_unique<FetchFromDateDialog>(false, QDate(2026, 1, 1), &w));
    });
    row("user and password", [](MainWindow& w, Kept& keep) -> QWidget* {
      return Keep(keep, std::make_unique<UserPasswordDialog>(&w));
    });
    row("custom filter", [](MainWindow& w, Kept& keep) -> QWidget* {
      return Keep(keep, std::make_unique<CustomFilterDialog>(QStringLiteral("Machine"), &w));
    });
    row("active machines", [](MainWindow& w, Kept& keep) -> QWidget* {
      return Keep(keep, std::make_unique<ActiveMachinesDialog>(*w.context().platform,
                                                               std::vector<TreeMachine>{}, &w));
    });
    return all;
  }();
  return windows;
}

class AccessKeysTest : public QObject {
  Q_OBJECT

 private slots:
  void noTwoReachableCommandsShareAnAccessKey_data() {
    QTest::addColumn<int>("window");
    // One row per window, named after it, with its index into Windows() as the data.
    for (std::size_t i = 0; i < Windows().size(); ++i)
      QTest::newRow(Windows()[i].first) << static_cast<int>(i);
  }

  void noTwoReachableCommandsShareAnAccessKey() {
    QFETCH(int, window);
    // Each row opens a fresh main window, so windows opened for one row do not carry over into
    // another.
    WindowFixture fixture;
    MainWindow& main = fixture.Open();
    Kept keep;
    QWidget* opened = Windows()[static_cast<std::size_t>(window)].second(main, keep);
    QVERIFY(opened);
    // Each clash line starts with the window's object name, which tells a failure which window it
    // came from.
    const std::vector<std::string> clashes =
        AllClashes(*opened, opened->objectName().toStdString());
    std::string all;
    for (const std::string& clash : clashes)
      all += clash + "\n";
    // All clashes go into one failure message, one per line, so a single run shows every one.
    QVERIFY2(clashes.empty(), all.c_str());
  }

  // The walk itself finds what it is for.
  void aClashIsFound() {
    QWidget window;
    auto* tabs = new QTabBar(&window);
    // "&Machines" and "&Merge" both use M, and "M&&M" has no key, so exactly one clash is
    // expected. Renaming the button to "Mer&ge" clears it.
    tabs->addTab(QStringLiteral("&Machines"));
    auto* button = new QPushButton(QStringLiteral("&Merge"), &window);
    auto* other = new QPushButton(QStringLiteral("M&&M"), &window);
    Q_UNUSED(other);
    QCOMPARE(Clashes(WindowCaptions(window)).size(), std::size_t{1});
    button->setText(QStringLiteral("Mer&ge"));
    QVERIFY(Clashes(WindowCaptions(window)).empty());
    QMenu menu;
    // Two "&Add" items in one menu share A, which gives one clash.
    menu.addAction(QStringLiteral("&Add one"));
    menu.addAction(QStringLiteral("&Add two"));
    QCOMPARE(MenuClashes(menu).size(), std::size_t{1});
  }
};

}  // namespace
}  // namespace lw::app::ui::test

QTEST_MAIN(lw::app::ui::test::AccessKeysTest)
#include "AccessKeysTest.moc"
