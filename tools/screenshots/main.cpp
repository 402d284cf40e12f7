// linkwright-screenshots: writes PNG pictures of the main window and its dialogs on the demo
// lab into a folder (among them runs in progress and their results), for the documentation. Run it
// on the offscreen platform (no display needed): scripts/screenshots.sh.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <iostream>

#include "adminlib/MessageDialogs.h"
#include "app/results/RunTables.h"
#include "app/run/RunController.h"
#include "definitions/DefinitionEditing.h"
#include "definitions/DemoDefinition.h"
#include "engine/credentials/AltCredentialRules.h"
#include "gui/window/HelpWindows.h"
#include "gui/window/MainWindow.h"
#include "gui/window/ProgramStart.h"
#include "gui/window/QueuePage.h"
#include "gui/window/ResultsPage.h"
#include "gui/window/TreePane.h"
#include "gui/window/definitions/DefinitionDatabaseWindow.h"
#include "gui/window/definitions/DefinitionPicker.h"
#include "gui/window/dialogs/AddIpRangeDialog.h"
#include "gui/window/dialogs/AltCredentialsDialog.h"
#include "gui/window/dialogs/LiveUpdateDialog.h"
#include "gui/window/dialogs/SettingsDialog.h"
#include "gui/window/fetch/FetchVariablesWindow.h"
#include "gui/window/run/RunCommands.h"
#include "gui/window/tree/FilterPage.h"
#include "gui/window/tree/OptionsPage.h"
#include "platform/lab/Lab.h"
#include "tools/screenshots/MachineToolPictures.h"
#include "tools/screenshots/UpdatePictures.h"

namespace {

// Save gives pending events (layouts, paints, model updates) one turn first, so the picture shows
// the widget's latest state. It prints the written path to stdout, or the failure to stderr. The
// boolean lets callers write `ok = Save(...) && ok`: because Save stands left of `&&`, it always
// runs even after an earlier picture failed, and ok stays false once any save fails.
bool Save(QWidget& widget, const QDir& folder, const char* name) {
  QApplication::processEvents();
  const QString file = folder.filePath(QString::fromLatin1(name));
  // grab() renders the widget itself rather than the screen, which is why this works on the
  // offscreen platform; QPixmap::save picks the image format from the name's suffix.
  if (!widget.grab().save(file)) {
    std::cerr << "cannot write " << file.toStdString() << "\n";
    return false;
  }
  std::cout << file.toStdString() << "\n";
  return true;
}

/// The window with the small windows over it (a tooltip) drawn where they show.
bool SaveWithPopups(QWidget& window, const QDir& folder, const char* name) {
  QApplication::processEvents();
  // grab() draws only this window and its children. A tooltip is a separate top-level window, so
  // it has to be painted over the picture here.
  QPixmap picture = window.grab();
  QPainter painter(&picture);
  // Tooltips are recognised by Qt's internal class name QTipLabel. Each visible one is grabbed and
  // drawn at its global position mapped into the window's coordinates: a tip at global (400, 300)
  // over a window whose origin is at (100, 50) lands at (300, 250).
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top != &window && top->isVisible() && top->inherits("QTipLabel"))
      painter.drawPixmap(window.mapFromGlobal(top->pos()), top->grab());
  }
  // The painter has to be ended before the pixmap it paints on is saved.
  painter.end();
  const QString file = folder.filePath(QString::fromLatin1(name));
  if (!picture.save(file)) {
    std::cerr << "cannot write " << file.toStdString() << "\n";
    return false;
  }
  std::cout << file.toStdString() << "\n";
  return true;
}

/// Prints what a dialog says and answers No where it can (the multi-tasking advice would open
/// the settings dialog), else its default: nobody is there to answer.
class TerminalDialogs : public lw::adminlib::MessageDialogs {
 public:
  // The message goes to stderr. If the request offers a No button the answer is No; otherwise the
  // request's default button is converted to its result, so a box with only OK is answered OK
  // without waiting.
  lw::adminlib::MessageDialogAnswer Show(
      const lw::adminlib::MessageDialogRequest& request) override {
    std::cerr << "dialog: " << request.message << "\n";
    const bool no = std::find(request.buttons.begin(), request.buttons.end(),
                              lw::adminlib::DialogButton::No) != request.buttons.end();
    return {no ? lw::adminlib::ModalResult::No
               : lw::adminlib::DialogButtonResult(request.defaultButton)};
  }
};

// Takes a copy of the window's current settings, changes only the thread count and live results,
// and passes them through the settings dialog's SetValues. Live results are on for a single thread
// only, which is why the one-thread run is watched in results.live() and the three-thread run in
// results.multiTasking().
void SetThreads(lw::app::ui::MainWindow& window, int threads) {
  lw::app::ProgramSettings settings = window.settings();
  settings.multiThreads = threads;
  settings.liveResults = threads == 1;
  window.settingsDialog()->SetValues(settings);
}

/// Lets the window work until `done` holds.
void WaitFor(const std::function<bool()>& done) {
  // Spins the event loop in slices of at most 20 ms and returns only once the condition holds.
  while (!done())
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

/// The whole-network scan in progress and its tree (a machine's detail rows, red machines), the
/// Filtering tab with a condition and the Options tab.
bool TreePictures(lw::app::ui::MainWindow& window, const QDir& folder) {
  namespace discovery = lw::discovery;
  lw::app::ui::TreePane& pane = *window.treePane();
  // Every detail is switched on, and the options page is shown with that choice, before the scan
  // starts, so the scanned machines get their detail rows.
  pane.detailOptions() = discovery::DetailOptions::FromMask(discovery::kContentAllDetails);
  pane.optionsPage()->ShowOptions();
  // RefreshAll starts the scan on the pane's thread. The first picture is taken while the tree is
  // still filling: once 12 machines are in the table, or when the thread has stopped, whichever
  // comes first.
  pane.actions().action(discovery::TreeCommand::RefreshAll)->trigger();
  WaitFor([&] {
    const auto guard = window.machines().Guard();
    return window.machines().Count() >= 12 || !pane.IsThreadRunning();
  });
  pane.view()->ExpandAll();
  bool ok = Save(window, folder, "tree-scan-in-progress.png");
  // After the scan ends, one more 100 ms turn of the loop lets the last updates reach the view
  // before the tree is rearranged.
  WaitFor([&] { return !pane.IsThreadRunning(); });
  QApplication::processEvents(QEventLoop::AllEvents, 100);

  // Wide enough for the values: the domains open, one reachable machine with its details.
  auto* splitter = qobject_cast<QSplitter*>(pane.parentWidget());
  // The splitter's sizes are kept here and restored at the end, so the later pictures of the main
  // window show the layout they had before.
  const QList<int> opened = splitter ? splitter->sizes() : QList<int>();
  if (splitter) splitter->setSizes({470, 530});
  pane.view()->CollapseAll();
  const discovery::MachineTree& tree = pane.tree();
  discovery::NodeId shown = discovery::kNoNode;
  discovery::NodeId red = discovery::kNoNode;
  // One pass in display order expands providers and domains. It keeps the first plain machine with
  // more than 10 child rows as the one to show open, and the first red machine for the tooltip
  // picture. Either stays kNoNode if the tree has none.
  for (const discovery::NodeId node : tree.InDisplayOrder()) {
    const int image = tree.Node(node).image;
    if (image == discovery::kImageProvider || image == discovery::kImageDomain)
      pane.view()->expand(pane.model()->IndexOf(node));
    if (image == discovery::kImageMachine && shown == discovery::kNoNode &&
        tree.Node(node).children.size() > 10)
      shown = node;
    if (image == discovery::kImageRedMachine && red == discovery::kNoNode) red = node;
  }
  if (shown != discovery::kNoNode) pane.view()->expand(pane.model()->IndexOf(shown));
  pane.view()->header()->resizeSection(0, 200);
  pane.view()->Select({shown});
  pane.view()->scrollToTop();
  // Save stands before `&& ok`, so this picture is taken even if an earlier one failed.
  ok = Save(window, folder, "tree-details.png") && ok;
  if (red != discovery::kNoNode) {
    pane.view()->Select({red});
    const QModelIndex index = pane.model()->IndexOf(red);
    // The red machine is scrolled to the centre and given a turn of the loop, so the visual
    // rectangle taken next is where its row really shows.
    pane.view()->scrollTo(index, QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    // The red machine's tooltip says why it is red: drawn into the picture where it shows.
    const QRect row = pane.view()->visualRect(index);
    // The tooltip is shown at the row's centre, in global coordinates, with the row's own tooltip
    // text. SaveWithPopups draws it into the picture, and hideText removes it before the next
    // picture.
    QToolTip::showText(pane.view()->viewport()->mapToGlobal(row.center()),
                       index.data(Qt::ToolTipRole).toString(), pane.view()->viewport());
    ok = SaveWithPopups(window, folder, "tree-red-machine.png") && ok;
    QToolTip::hideText();
  }

  lw::app::ui::FilterPage& filter = *pane.filterPage();
  pane.pages()->setCurrentWidget(&filter);
  // The condition picked on the filter page also narrows the machines page, which is why the same
  // state gives two pictures. ClearAllFilters removes it before the options picture, so later
  // pictures see the whole tree.
  filter.Pick("OSVersion", QStringLiteral("5.1"));
  ok = Save(window, folder, "tree-filtering.png") && ok;
  pane.pages()->setCurrentWidget(pane.machinesPage());
  ok = Save(window, folder, "tree-filtered.png") && ok;
  pane.pages()->setCurrentWidget(&filter);
  filter.ClearAllFilters();
  // What an administrator might collect: addresses, systems, users, and WMI for the rest.
  pane.detailOptions().CheckAll(false);
  pane.optionsPage()->ShowOptions();
  for (const int row : {0, 1, 4, 5, 15})
    pane.optionsPage()->rows()->item(row)->setCheckState(Qt::Checked);
  pane.optionsPage()->rows()->item(11)->setCheckState(Qt::Checked);  // locks "Use WMI"
  pane.pages()->setCurrentWidget(pane.optionsPage());
  ok = Save(window, folder, "tree-options.png") && ok;
  pane.pages()->setCurrentWidget(pane.machinesPage());
  if (splitter) splitter->setSizes(opened);
  // Clearing the selection, together with the restored splitter, puts the main window back the way
  // later pictures expect it.
  pane.view()->Select({});
  return ok;
}

/// A run in progress with one thread and with three, the results with failures, the summary
/// narrowing them to one reason, the failed computers and the fetch window.
bool RunPictures(lw::app::ui::MainWindow& window, const QDir& folder) {
  using lw::app::ui::ResultsPage;
  // From here on every message box goes through TerminalDialogs, so no box waits for an answer
  // during the runs.
  lw::adminlib::SetMessageDialogs(std::make_shared<TerminalDialogs>());
  // Nobody answers the picker here: the runs take the first definition.
  window.SetShortCutChooser(
      std::make_shared<lw::app::ui::FirstDefinitionChooser>(window.definitions()));
  lw::tables::Table& normal = window.definitions().TableOf(lw::definitions::DefinitionKind::Normal);
  const std::unique_ptr<lw::tables::Table> demo = lw::definitions::DemoNormalDefinitionRecord();
  // The demo definition's single record is copied field by field into a new row of the normal
  // table. The loop relies on both tables having the same fields in the same order.
  normal.Append();
  for (std::size_t field = 0; field < demo->FieldCount(); ++field)
    normal.FieldAt(field).SetValue(demo->ValueAt(0, field));
  lw::app::RunController& run = window.runController();
  ResultsPage& results = *window.resultsPage();
  // finish blocks until the run controller reports that no processing is active.
  const auto finish = [&run] { WaitFor([&run] { return !run.ProcessingActive(); }); };

  SetThreads(window, 1);
  window.runCommands().Execute(lw::app::kCreateShortcutKeyword);
  // With one thread the live table fills. The picture is taken once it has 14 rows; then the run
  // is cancelled and waited for.
  WaitFor([&] { return results.live()->model()->rowCount() >= 14; });
  bool ok = Save(window, folder, "run-1-thread.png");
  run.Cancel(lw::app::CancelMode::Normal);
  finish();
  // The cancelled run's failed computers: the machines it never started, ready to re-apply.
  window.ShowQueuePage();
  ok = Save(window, folder, "cancelled-run-failed-list.png") && ok;

  SetThreads(window, 3);
  window.runCommands().Execute(lw::app::kCreateShortcutKeyword);
  // With three threads it is the multi-tasking table that grows. Once it has 10 rows the picture
  // is taken, and the run is then left to finish, so the results page shows its failures.
  WaitFor([&] { return results.multiTasking()->model()->rowCount() >= 10; });
  ok = Save(window, folder, "run-3-threads.png") && ok;
  finish();
  ok = Save(window, folder, "results-with-failures.png") && ok;
  // What each machine's link went through, grouped by it.
  lw::app::ui::DetailedResultsTab& detailed = *results.detailed();
  detailed.groupBox()->setCurrentIndex(lw::app::ui::StatusGroupModel::kChange);
  ok = Save(window, folder, "results-change-column.png") && ok;
  detailed.groupBox()->setCurrentIndex(lw::app::ui::StatusGroupModel::kStatus);
  // Takes the first failure in the summary's order. If no outcome is a failure, nothing is
  // selected and the picture shows the unfiltered results.
  for (const lw::app::OutcomeCount& count : results.summary()->counts()) {
    if (!count.failure) continue;
    results.summary()->Select(count.outcome);  // the most frequent reason
    break;
  }
  ok = Save(window, folder, "results-summary-filter.png") && ok;
  // Select(std::nullopt) removes the summary's filter again, before the failed computers are
  // shown.
  results.summary()->Select(std::nullopt);
  window.ShowQueuePage();
  ok = Save(window, folder, "failed-computers.png") && ok;

  window.queue().EmptyTable();
  const auto& machines = window.context().platform->lab->config().machines;
  // The queue is refilled with at most 3 lab machines, in the lab's order, skipping the local
  // computer.
  for (std::size_t i = 0; i < machines.size() && window.queue().RecordCount() < 3; ++i) {
    if (machines[i].name == window.context().platform->lab->config().localComputer) continue;
    lw::app::AppendQueueRow(window.queue(), "Microsoft Windows Network", machines[i].domain,
                            machines[i].name);
  }
  window.runCommands().Execute(lw::app::kFetchVariablesKeyword);
  finish();
  // Fetching variables runs like the runs above: finish waits for it, and a 100 ms turn lets the
  // fetch window fill. The picture is of the fetch window, not the main window.
  QApplication::processEvents(QEventLoop::AllEvents, 100);
  lw::app::ui::FetchVariablesWindow& fetch = *window.fetchWindow();
  ok = Save(fetch, folder, "fetch-variables.png") && ok;
  fetch.hide();
  return ok;
}

}  // namespace

// Exit codes: 2 for wrong usage, 1 if any picture could not be written, 0 otherwise.
int main(int argc, char** argv) {
  // QApplication comes before the argument check because it removes from argc and argv the Qt
  // options it knows, such as -platform, so the check counts only the folder.
  QApplication application(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: linkwright-screenshots FOLDER\n";
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  // mkpath creates the folder with any missing parents, and succeeds if it already exists.
  QDir().mkpath(folder.path());
  // Any message goes to the terminal: nobody is there to answer a box.
  // A fresh program folder and settings store: the pictures show a first start.
  QTemporaryDir scratch;
  lw::app::ui::StartOptions options;
  options.programFolder = (scratch.path() + "/program").toStdString();
  options.configFolder = (scratch.path() + "/config").toStdString();
  QDir().mkpath(QString::fromStdString(options.programFolder));
  // The context's platform also becomes the default platform. Its lab's configuration supplies the
  // machines queued below.
  const lw::app::ui::ProgramContext context = lw::app::ui::StartProgram(options, {argv[0]});
  lw::platform::SetDefaultPlatform(context.platform);
  lw::app::ui::MainWindow window(context);
  window.resize(1000, 680);
  window.show();
  // Polled so the first picture is taken only after the window has finished its post-show work.
  while (!window.afterShowDone())
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  bool ok = Save(window, folder, "main-window-empty.png");
  ok = TreePictures(window, folder) && ok;

  for (const auto& machine : context.platform->lab->config().machines)
    lw::app::AppendQueueRow(window.queue(), "Microsoft Windows Network", machine.domain,
                            machine.name);
  // The queue page's model is refreshed after filling, so the appended rows appear in the picture.
  window.queuePage()->model()->Refresh();
  ok = Save(window, folder, "main-window-queue.png") && ok;

  lw::app::ui::SettingsDialog* settings = window.settingsDialog();
  settings->show();
  settings->tabs()->setCurrentIndex(lw::app::ui::SettingsDialog::kSettingsTab);
  ok = Save(*settings, folder, "settings-settings-tab.png") && ok;
  settings->tabs()->setCurrentIndex(lw::app::ui::SettingsDialog::kAdvancedTab);
  // The advanced tab is switched to before the value is set, so the picture includes what the
  // value triggers.
  settings->threads()->setValue(6);  // shows the warning
  ok = Save(*settings, folder, "settings-advanced-tab.png") && ok;
  // The runs below set their own thread counts through SetThreads, whatever this dialog held.
  settings->reject();

  lw::app::ui::AddIpRangeDialog* range = window.addIpRangeDialog();
  range->ipFrom()->setText(QStringLiteral("10.20.0.1"));
  range->ipTo()->setText(QStringLiteral("10.20.0.40"));
  // The addresses are typed in before the dialog is shown, so the picture shows a filled form.
  range->show();
  ok = Save(*range, folder, "add-ip-range.png") && ok;
  range->reject();

  ok = RunPictures(window, folder) && ok;
  // The shortcut database with a definition of each kind, its editors and the picker.
  namespace defs = lw::definitions;
  defs::DefinitionStore& store = window.definitions();
  store.TableOf(defs::DefinitionKind::Normal).EmptyTable();  // the runs above used the demo one
  defs::StoreDefinitionValues(store.TableOf(defs::DefinitionKind::Normal), defs::EditorMode::Add,
                              defs::DemoDefinitionValues());
  // A second normal definition is derived from the demo values, with only its name, target, link,
  // folder and description changed.
  defs::DefinitionValues calc = defs::DemoDefinitionValues();
  calc[std::string(defs::kShortCutName)] = "Calculator";
  calc[std::string(defs::kTargetFileName)] = R"(%windir%\system32\calc.exe)";
  calc[std::string(defs::kLinkName)] = "Calculator";
  calc[std::string(defs::kShellSpecialFolder)] = "rsfCommonPrograms";
  calc[std::string(defs::kDescription)] = "Calculator for every user";
  defs::StoreDefinitionValues(store.TableOf(defs::DefinitionKind::Normal), defs::EditorMode::Add,
                              calc);
  // The copy kinds start from NewDefinitionValues for their kind and get only a name and a source.
  defs::DefinitionValues copy = defs::NewDefinitionValues(defs::DefinitionKind::FileCopy);
  copy[std::string(defs::kShortCutName)] = "Intranet";
  copy[std::string(defs::kSourceLinkFileName)] = R"(\\FILES\Links\Intranet.lnk)";
  defs::StoreDefinitionValues(store.TableOf(defs::DefinitionKind::FileCopy), defs::EditorMode::Add,
                              copy);
  defs::DefinitionValues tools = defs::NewDefinitionValues(defs::DefinitionKind::DirectoryCopy);
  tools[std::string(defs::kShortCutName)] = "Office tools";
  tools[std::string(defs::kSourceDirectory)] = R"(\\FILES\Links\Office tools)";
  tools[std::string(defs::kShellSpecialFolder)] = "rsfCommonStartmenu";
  defs::StoreDefinitionValues(store.TableOf(defs::DefinitionKind::DirectoryCopy),
                              defs::EditorMode::Add, tools);
  store.SaveShortcutDefinitions();
  // The tables are loaded back from what was just saved, so the windows below read the stored
  // definitions.
  store.LoadShortcutDefinitions(true);

  lw::app::ui::DefinitionDatabaseWindow* database = window.definitionDatabase();
  database->Prepare(defs::DefinitionKind::Normal);
  database->show();
  ok = Save(*database, folder, "definitions-database.png") && ok;
  database->hide();
  const char* editorFiles[] = {"definition-editor-normal.png", "definition-editor-filecopy.png",
                               "definition-editor-dircopy.png"};
  // editorFiles is indexed by the kind's numeric value, so its entries must follow the order of
  // DefinitionKind's values. First() moves each table to its first record, and that record's
  // values go into the editor.
  for (const defs::DefinitionKind kind : defs::kDefinitionKinds) {
    lw::app::ui::DefinitionEditor* editor = database->editor(kind);
    store.TableOf(kind).First();
    editor->SetValues(defs::CurrentDefinitionValues(store.TableOf(kind), kind));
    editor->show();
    ok = Save(*editor, folder, editorFiles[static_cast<int>(kind)]) && ok;
    editor->hide();
  }

  lw::app::ui::DefinitionPicker* picker = window.definitionPicker();
  picker->Prepare(lw::app::ui::DefinitionPicker::Purpose::Create);
  picker->show();
  ok = Save(*picker, folder, "definition-picker.png") && ok;
  picker->hide();

  // The alternate credentials, with one domain, and the add/edit dialog.
  lw::engine::AddAltCredential(window.altCredentials(),
                               {"CORP", "CORP\\Administrator", "example", "Domain administrator"});
  lw::engine::AddAltCredential(window.altCredentials(),
                               {"LAB", "LOCKED01\\Administrator", "example", "Test machines"});
  lw::app::ui::AltCredentialsDialog* credentials = window.credentialsDialog();
  credentials->Prepare();
  credentials->show();
  ok = Save(*credentials, folder, "alternate-credentials.png") && ok;
  credentials->hide();
  lw::app::ui::AltCredentialEditDialog* credential = credentials->editDialog();
  credential->domain()->setText(QStringLiteral("CORP"));
  credential->userName()->setText(QStringLiteral("CORP\\Administrator"));
  credential->password()->setText(QStringLiteral("example"));
  credential->description()->setText(QStringLiteral("Domain administrator"));
  // The edit dialog's fields are filled in directly and its OK button relabelled &Add, so the
  // picture shows it as it looks when adding.
  credential->okButton()->setText(QStringLiteral("&Add"));
  credential->show();
  ok = Save(*credential, folder, "alternate-credentials-edit.png") && ok;
  credential->hide();

  lw::app::ui::LiveUpdateDialog* liveUpdate = window.liveUpdateDialog();
  liveUpdate->show();
  ok = Save(*liveUpdate, folder, "live-update-settings.png") && ok;
  liveUpdate->hide();
  ok = UpdatePictures(folder) && ok;

  lw::app::ui::HelpWindow help;
  help.show();
  ok = Save(help, folder, "help.png") && ok;
  help.hide();

  // MachineToolPictures is given a callback that saves into the same folder through Save, so its
  // pictures print and fail in the same way.
  ok = MachineToolPictures(
           window, [&](QWidget& widget, const char* name) { return Save(widget, folder, name); }) &&
       ok;

  window.queue().EmptyTable();  // nothing to save at close
  // Any failed picture above makes the exit code 1.
  return ok ? 0 : 1;
}
