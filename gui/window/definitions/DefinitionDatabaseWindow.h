#pragma once

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <array>

#include "definitions/DefinitionStore.h"
#include "gui/widgets/TableModel.h"
#include "gui/window/definitions/DefinitionEditor.h"

namespace lw::app::ui {

/// "ShortCut's Database": one page per kind of definition with its grid, its buttons and its
/// pop-up menu, and the three editors. Closing it, by any means, saves the three files, unless
/// the last load left a file unread that the save would replace; that is said instead.
class DefinitionDatabaseWindow : public QDialog {
  Q_OBJECT

 public:
  DefinitionDatabaseWindow(definitions::DefinitionStore& store,
                           definitions::FolderExists folderExists, QWidget* parent = nullptr);

  /// Shows the kind's page with its first definition selected, modally.
  void Open(definitions::DefinitionKind kind);
  /// The steps of Open without showing (for the screenshots and tests that show it themselves).
  void Prepare(definitions::DefinitionKind kind);

  // The commands of a page (buttons, pop-up menu, keys and double click run these).
  void AddItem(definitions::DefinitionKind kind);
  void EditItem(definitions::DefinitionKind kind);
  void DeleteItem(definitions::DefinitionKind kind);

  QTabWidget* pages() const { return pages_; }
  QTableView* grid(definitions::DefinitionKind kind) const { return Of(kind).grid; }
  QPushButton* addButton(definitions::DefinitionKind kind) const { return Of(kind).add; }
  QPushButton* editButton(definitions::DefinitionKind kind) const { return Of(kind).edit; }
  QPushButton* deleteButton(definitions::DefinitionKind kind) const { return Of(kind).remove; }
  QMenu* popupMenu(definitions::DefinitionKind kind) const { return Of(kind).menu; }
  DefinitionEditor* editor(definitions::DefinitionKind kind) const { return Of(kind).editor; }
  QStatusBar* statusBar() const { return status_; }

 public slots:
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Page {
    QTableView* grid = nullptr;
    widgets::TableModel* model = nullptr;
    QPushButton* add = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* remove = nullptr;
    QMenu* menu = nullptr;
    DefinitionEditor* editor = nullptr;
  };

  const Page& Of(definitions::DefinitionKind kind) const;
  QWidget* BuildPage(definitions::DefinitionKind kind, const definitions::FolderExists& exists);
  /// Enables "&Edit Item" and "&Delete Item", selects the current record and counts.
  void Refresh(definitions::DefinitionKind kind);

  definitions::DefinitionStore& store_;
  QTabWidget* pages_;
  QStatusBar* status_;
  std::array<Page, 3> pageOf_;
};

}  // namespace lw::app::ui
