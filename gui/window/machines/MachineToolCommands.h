#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

#include "gui/window/machines/MachineToolsContext.h"

namespace lw::app::ui {

class AddMachinesDialog;
class AddViaIpRangeWindow;
class AdminRightsWindow;
class DisconnectedMachinesWindow;
class EditBasicDataDialog;
class FetchedMachinesWindow;
class ScanDomainDialog;
class ScanIpRangeDialog;

/// The machine tree's dialogs and tools, each opened by one command. Dialogs open without
/// blocking the caller (window-modal) and act on their own OK; the windows last until closed.
class MachineToolCommands : public QObject {
  Q_OBJECT

 public:
  explicit MachineToolCommands(MachineToolsContext context, QObject* parent = nullptr);

  void AddMachines();                // "&Add Machine(s)"
  void ScanDomain();                 // "Refresh via &Domain"
  void ScanIpRange();                // "Refresh via &IP Range"
  void AddViaIpRange();              // "Add Machine(s) via &IP Range"
  void DisplayRedMachines();         // "Displa&y Red Machines"
  void AmIMemberOfAdministrators();  // "Am I Member Of Administrators"
  void CurrentLoggedOnUser();        // "Current logged on &User"
  /// "&All Selected" (with red machines) or "&Connected Selected" of "&Machine Names to Text".
  void MachineNamesToText(bool includeRed);
  void EditData();  // "&Edit Data"
  /// The end of a fetch: the machines it wrote from `since` on.
  void ShowFetchedMachines(double since);
  /// "&Custom" of the Fetch and Update menus: the age limit in days, nullopt when cancelled.
  std::optional<int> AskScanAge(bool update);

  // The windows open now (tests and screenshots drive them).
  AddMachinesDialog* addMachinesDialog() const;
  ScanDomainDialog* scanDomainDialog() const;
  ScanIpRangeDialog* scanIpRangeDialog() const;
  AddViaIpRangeWindow* addViaIpRangeWindow() const;
  DisconnectedMachinesWindow* disconnectedWindow() const;
  AdminRightsWindow* adminRightsWindow() const;
  FetchedMachinesWindow* fetchedWindow() const;
  EditBasicDataDialog* editDataDialog() const;
  const MachineToolsContext& context() const { return context_; }

 private:
  MachineToolsContext context_;
  QPointer<AddMachinesDialog> addMachines_;
  QPointer<ScanDomainDialog> scanDomain_;
  QPointer<ScanIpRangeDialog> scanIpRange_;
  QPointer<AddViaIpRangeWindow> addViaIpRange_;
  QPointer<DisconnectedMachinesWindow> disconnected_;
  QPointer<AdminRightsWindow> adminRights_;
  QPointer<FetchedMachinesWindow> fetched_;
  QPointer<EditBasicDataDialog> editData_;
};

}  // namespace lw::app::ui
