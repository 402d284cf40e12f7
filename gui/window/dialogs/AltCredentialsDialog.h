#pragma once

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <filesystem>

#include "gui/widgets/TableModel.h"
#include "gui/window/dialogs/AltCredentialEditDialog.h"
#include "gui/window/dialogs/DefaultLogonDialog.h"
#include "platform/Platform.h"

namespace lw::app::ui {

/// "Alternate Credentials": the list of credentials per domain. "&OK" saves the list (sealed)
/// to the program folder; "&Cancel" and Esc close without saving, and the changes stay in memory
/// for the following runs. Passwords show as asterisks of a fixed length.
class AltCredentialsDialog : public QDialog {
  Q_OBJECT

 public:
  AltCredentialsDialog(platform::Platform& platform, tables::Table& tbAltCredentials,
                       std::filesystem::path programFolder, QWidget* parent = nullptr);

  /// Shows the list modally on its first row.
  void Open();
  /// The steps of Open before the dialog shows.
  void Prepare();

  // The commands (toolbar, pop-up menu, double click and the Delete key run these).
  void AddRow();
  void EditRow();
  void DeleteRow();
  void ClearAll();

  QTableView* grid() const { return grid_; }
  QAction* addAction() const { return add_; }
  QAction* editAction() const { return edit_; }
  QAction* deleteAction() const { return delete_; }
  QAction* clearAllAction() const { return clearAll_; }
  /// "Default &Logon...": the SMB backend's default logon (DefaultLogonDialog).
  QAction* defaultLogonAction() const { return defaultLogon_; }
  DefaultLogonDialog* defaultLogonDialog() const { return defaultLogonDialog_; }
  QMenu* popupMenu() const { return popup_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  AltCredentialEditDialog* editDialog() const { return editor_; }

 public slots:
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RefreshButtons();

  platform::Platform& platform_;
  tables::Table& table_;
  std::filesystem::path programFolder_;
  widgets::TableModel* model_;
  QTableView* grid_;
  QAction* add_;
  QAction* edit_;
  QAction* delete_;
  QAction* clearAll_;
  QAction* defaultLogon_;
  QMenu* popup_;
  QPushButton* ok_;
  QPushButton* cancel_;
  AltCredentialEditDialog* editor_;
  DefaultLogonDialog* defaultLogonDialog_;
};

}  // namespace lw::app::ui
