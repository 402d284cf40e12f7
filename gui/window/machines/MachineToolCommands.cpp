/*
 * Opens each of the machine tree's dialogs and tool windows from one shared MachineToolsContext,
 * parented to the context's parent widget. Open marks each one delete-on-close, opens dialogs with
 * open() and other windows with show(), and returns at once. The QPointer members keep the
 * instance opened last; they turn null once it closes and deletes itself, which is what the
 * accessors report. Commands that act on the selection do nothing when it is empty. AskScanAge
 * alone blocks, with exec.
 */
#include "gui/window/machines/MachineToolCommands.h"

#include <QApplication>
#include <QDate>

#include "adminlib/MessageDialogs.h"
#include "discovery/tools/LoggedOnUser.h"
#include "discovery/tools/ToolLists.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/window/machines/AddMachinesDialog.h"
#include "gui/window/machines/AddViaIpRangeWindow.h"
#include "gui/window/machines/AdminRightsWindow.h"
#include "gui/window/machines/DisconnectedMachinesWindow.h"
#include "gui/window/machines/EditBasicDataDialog.h"
#include "gui/window/machines/FetchFromDateDialog.h"
#include "gui/window/machines/FetchedMachinesWindow.h"
#include "gui/window/machines/ScanDomainDialog.h"
#include "gui/window/machines/ScanIpRangeDialog.h"
#include "tables/AtomicFile.h"

namespace lw::app::ui {
namespace {

/// Opens a window or dialog that deletes itself when closed.
template <typename Window>
Window* Open(Window* window) {
  window->setAttribute(Qt::WA_DeleteOnClose);
  // QDialog::open shows the dialog window-modal and returns immediately; other windows are just
  // shown.
  if constexpr (std::is_base_of_v<QDialog, Window>)
    window->open();
  else
    window->show();
  return window;
}

}  // namespace

MachineToolCommands::MachineToolCommands(MachineToolsContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {}

void MachineToolCommands::AddMachines() {
  // A second call opens a new dialog and repoints the member; the earlier one stays open until it
  // is closed.
  addMachines_ = Open(new AddMachinesDialog(context_, context_.parent));
}

void MachineToolCommands::ScanDomain() {
  scanDomain_ = Open(new ScanDomainDialog(context_, context_.parent));
}

void MachineToolCommands::ScanIpRange() {
  scanIpRange_ = Open(new ScanIpRangeDialog(context_, context_.parent));
}

void MachineToolCommands::AddViaIpRange() {
  addViaIpRange_ = Open(new AddViaIpRangeWindow(context_, context_.parent));
}

void MachineToolCommands::DisplayRedMachines() {
  disconnected_ = Open(new DisconnectedMachinesWindow(context_, context_.parent));
}

void MachineToolCommands::AmIMemberOfAdministrators() {
  // false leaves red machines out of the selection.
  const std::vector<std::int32_t> ids = context_.collectSelected(false);
  if (ids.empty()) return;
  adminRights_ = Open(new AdminRightsWindow(context_, ids, context_.parent));
}

void MachineToolCommands::CurrentLoggedOnUser() {
  const std::optional<std::int32_t> id = context_.firstSelectedRecord();
  if (!id) return;
  std::optional<discovery::MachineRecord> record;
  {
    // The guard covers only the lookup; the record is copied into the optional, so the slow query
    // below runs without holding the table.
    const auto guard = context_.machines->Guard();
    record = context_.machines->Find(*id);
  }
  if (!record) return;
  // The wait cursor covers the blocking query and is restored before the message box appears.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string message = discovery::LoggedOnUserMessage(*context_.platform, record->machine);
  QApplication::restoreOverrideCursor();
  adminlib::ShowInformation(message);
}

void MachineToolCommands::MachineNamesToText(bool includeRed) {
  const std::vector<std::int32_t> ids = context_.collectSelected(includeRed);
  std::string text;
  {
    const auto guard = context_.machines->Guard();
    // The text is built under the guard before the file dialog opens, so it reflects the selection
    // at the time of the command.
    text = discovery::MachineNamesText(*context_.machines, ids);
  }
  const QString file =
      widgets::CurrentFileDialogs().SaveFileName(context_.parent,
                                                 {QStringLiteral("Machine Names to Text"),
                                                  QStringLiteral("Text files (*.txt *.TXT)"),
                                                  QStringLiteral("txt"),
                                                  {}},
                                                 nullptr);
  // An empty name means the save dialog was cancelled, and nothing is written.
  if (file.isEmpty()) return;
  try {
    // Only FileSaveError is caught and shown; any other exception passes on to the caller.
    tables::ReplaceFileAtomically(file.toStdString(), text);
  } catch (const tables::FileSaveError& error) {
    adminlib::ShowError(error.what());
  }
}

void MachineToolCommands::EditData() {
  const std::optional<std::int32_t> id = context_.firstSelectedRecord();
  if (!id) return;
  editData_ = Open(new EditBasicDataDialog(context_, *id, context_.parent));
}

void MachineToolCommands::ShowFetchedMachines(double since) {
  fetched_ = Open(new FetchedMachinesWindow(*context_.machines, since, context_.parent));
}

AddMachinesDialog* MachineToolCommands::addMachinesDialog() const {
  return addMachines_;
}

ScanDomainDialog* MachineToolCommands::scanDomainDialog() const {
  return scanDomain_;
}

ScanIpRangeDialog* MachineToolCommands::scanIpRangeDialog() const {
  return scanIpRange_;
}

AddViaIpRangeWindow* MachineToolCommands::addViaIpRangeWindow() const {
  return addViaIpRange_;
}

DisconnectedMachinesWindow* MachineToolCommands::disconnectedWindow() const {
  return disconnected_;
}

AdminRightsWindow* MachineToolCommands::adminRightsWindow() const {
  return adminRights_;
}

FetchedMachinesWindow* MachineToolCommands::fetchedWindow() const {
  return fetched_;
}

EditBasicDataDialog* MachineToolCommands::editDataDialog() const {
  return editData_;
}

std::optional<int> MachineToolCommands::AskScanAge(bool update) {
  // exec blocks, unlike the other commands, and the dialog lives on the stack, so Days can be read
  // after it returns.
  FetchFromDateDialog dialog(update, QDate::currentDate(), context_.parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Days is read only after acceptance; a cancelled dialog gives nullopt.
  return dialog.Days();
}

}  // namespace lw::app::ui
