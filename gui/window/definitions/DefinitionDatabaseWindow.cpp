/*
 * Shows the store's shortcut definitions in a dialog with one tab per DefinitionKind. Each tab has
 * a read-only grid, Add/Edit/Delete buttons, a matching context menu and its own editor. Tabs are
 * indexed by the kind's numeric value, so pageOf_, the tab order and kDefinitionKinds must keep
 * the same order. Every command changes the store's table for that kind and then calls Refresh,
 * which reloads the model, re-enables the buttons and selects the table's current record again.
 * Every close goes through done, which saves the store unless it reports a reason not to, then
 * reloads it.
 */
#include "gui/window/definitions/DefinitionDatabaseWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "adminlib/MessageDialogs.h"
#include "gui/window/PageHeader.h"

namespace lw::app::ui {
namespace {

namespace defs = definitions;
using defs::DefinitionKind;

// Each column pairs a table field name with its header text, and the list order is the grid's
// column order.
std::vector<widgets::TableColumn> ColumnsOf(DefinitionKind kind) {
  switch (kind) {
    case DefinitionKind::Normal:
      return {{"ShortCutName", "Name"},
              {"LinkName", "Link Name"},
              {"TargetFileName", "Target Filename"},
              {"ShellSpecialFolder", "Location"},
              {"WorkingDir", "Working Directory"},
              {"Arguments", "Arguments"},
              {"IconFileName", "Icon Filename"},
              {"IconIndex", "Icon Index"},
              {"ShowCmd", "Show Window"},
              {"Description", "Description"}};
    case DefinitionKind::FileCopy:
      return {{"ShortCutName", "Name"},
              {"SourceLinkFileName", "Soruce Filename"},
              {"ShellSpecialFolder", "Location"}};
    case DefinitionKind::DirectoryCopy:
      return {{"ShortCutName", "Name"},
              {"SourceDirectory", "Source Directory"},
              {"ShellSpecialFolder", "Location"}};
  }
  // Reached only for a value outside the enumerators, which yields no columns.
  return {};
}

const char* PageName(DefinitionKind kind) {
  switch (kind) {
    case DefinitionKind::Normal:
      return "Normal";
    case DefinitionKind::FileCopy:
      return "FileCopy";
    case DefinitionKind::DirectoryCopy:
      return "DirectoryCopy";
  }
  return "";
}

}  // namespace

DefinitionDatabaseWindow::DefinitionDatabaseWindow(defs::DefinitionStore& store,
                                                   defs::FolderExists folderExists, QWidget* parent)
    : QDialog(parent), store_(store) {
  setObjectName(QStringLiteral("TFrmAddInformation"));
  setWindowTitle(QStringLiteral("ShortCut's Database"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(new PageHeader(QStringLiteral("ShortCut's Database"),
                                   QStringLiteral("Shows available shortcut's info in current "
                                                  "database."),
                                   this));
  pages_ = new QTabWidget(this);
  for (const DefinitionKind kind : defs::kDefinitionKinds)
    pages_->addTab(BuildPage(kind, folderExists), QString::fromLatin1(PageName(kind)));
  layout->addWidget(pages_, 1);
  status_ = new QStatusBar(this);
  status_->setSizeGripEnabled(false);
  layout->addWidget(status_);
  connect(pages_, &QTabWidget::currentChanged, this,
          [this](int index) { Refresh(static_cast<DefinitionKind>(index)); });
  resize(760, 420);
}

const DefinitionDatabaseWindow::Page& DefinitionDatabaseWindow::Of(DefinitionKind kind) const {
  // at() throws for a kind past the end of pageOf_ instead of reading beyond it.
  return pageOf_.at(static_cast<std::size_t>(kind));
}

QWidget* DefinitionDatabaseWindow::BuildPage(DefinitionKind kind,
                                             const defs::FolderExists& folderExists) {
  Page& page = pageOf_.at(static_cast<std::size_t>(kind));
  auto* widget = new QWidget(this);
  widget->setObjectName(QString::fromLatin1(PageName(kind)));
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(6, 6, 6, 6);
  // The model reads the store's table for this kind directly and shows changes only after Refresh.
  page.model = new widgets::TableModel(store_.TableOf(kind), ColumnsOf(kind), widget);
  page.grid = new QTableView(widget);
  page.grid->setModel(page.model);
  page.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  page.grid->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells are never edited in place; all editing goes through the editor dialog.
  page.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  page.grid->setContextMenuPolicy(Qt::CustomContextMenu);
  page.grid->verticalHeader()->setVisible(false);
  page.grid->verticalHeader()->setDefaultSectionSize(page.grid->fontMetrics().height() + 8);
  page.grid->setWordWrap(false);
  page.grid->horizontalHeader()->setStretchLastSection(true);
  // The filter catches Return, Enter and Delete on the grid before the view handles them.
  page.grid->installEventFilter(this);
  layout->addWidget(page.grid, 1);

  auto* buttons = new QHBoxLayout;
  page.add = new QPushButton(QStringLiteral("&Add New"), widget);
  page.edit = new QPushButton(QStringLiteral("&Edit Item"), widget);
  page.remove = new QPushButton(QStringLiteral("&Delete Item"), widget);
  // Both stay disabled until Refresh finds items.
  page.edit->setEnabled(false);
  page.remove->setEnabled(false);
  for (QPushButton* button : {page.add, page.edit, page.remove}) {
    // autoDefault is off so Return is not taken by a button; the grid's event filter handles it
    // instead.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  layout->addLayout(buttons);

  page.menu = new QMenu(widget);
  QAction* addItem = page.menu->addAction(QStringLiteral("&Add Item"));
  QAction* editItem = page.menu->addAction(QStringLiteral("&Edit Item"));
  QAction* deleteItem = page.menu->addAction(QStringLiteral("&Delete Item"));
  // The menu's Edit and Delete follow the same rule as the buttons, checked each time the menu
  // opens.
  connect(page.menu, &QMenu::aboutToShow, this, [this, kind, editItem, deleteItem] {
    const bool any = defs::DefinitionItemCommandsEnabled(store_.TableOf(kind));
    editItem->setEnabled(any);
    deleteItem->setEnabled(any);
  });
  connect(page.grid, &QWidget::customContextMenuRequested, this,
          [this, kind](const QPoint& at) { Of(kind).menu->popup(grid(kind)->mapToGlobal(at)); });
  // One editor per page, kept for the dialog's lifetime.
  page.editor = new DefinitionEditor(kind, folderExists, this);

  connect(page.add, &QPushButton::clicked, this, [this, kind] { AddItem(kind); });
  connect(addItem, &QAction::triggered, this, [this, kind] { AddItem(kind); });
  connect(page.edit, &QPushButton::clicked, this, [this, kind] { EditItem(kind); });
  connect(editItem, &QAction::triggered, this, [this, kind] { EditItem(kind); });
  // A double-click edits the current record, which the currentRowChanged link below moves to the
  // clicked row.
  connect(page.grid, &QTableView::doubleClicked, this, [this, kind] { EditItem(kind); });
  connect(page.remove, &QPushButton::clicked, this, [this, kind] { DeleteItem(kind); });
  connect(deleteItem, &QAction::triggered, this, [this, kind] { DeleteItem(kind); });
  // The grid's selection is the table's current record.
  connect(page.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this, kind](const QModelIndex& current) {
            tables::Table& table = store_.TableOf(kind);
            // Rows at or past the record count are ignored, so a stale model index cannot move the
            // table past its end.
            if (current.isValid() && static_cast<std::size_t>(current.row()) < table.RecordCount())
              table.MoveTo(static_cast<std::size_t>(current.row()));
          });
  return widget;
}

void DefinitionDatabaseWindow::Prepare(DefinitionKind kind) {
  tables::Table& table = store_.TableOf(kind);
  // Each opening starts at the first record of the chosen kind; the other kinds keep their
  // position.
  if (!table.IsEmpty()) table.First();
  pages_->setCurrentIndex(static_cast<int>(kind));
  // All pages are refreshed, not only the shown one, since done reloads the store after every
  // close.
  for (const DefinitionKind each : defs::kDefinitionKinds)
    Refresh(each);
}

void DefinitionDatabaseWindow::Open(DefinitionKind kind) {
  Prepare(kind);
  exec();
}

void DefinitionDatabaseWindow::Refresh(DefinitionKind kind) {
  const Page& page = Of(kind);
  tables::Table& table = store_.TableOf(kind);
  page.model->Refresh();
  page.grid->resizeColumnsToContents();  // paths are read whole, not cut
  const bool any = defs::DefinitionItemCommandsEnabled(table);
  page.edit->setEnabled(any);
  page.remove->setEnabled(any);
  // Only a non-negative RecNo becomes a grid row. Selecting that row fires currentRowChanged,
  // which calls MoveTo with the same row.
  if (any && table.RecNo() >= 0) {
    const int row = static_cast<int>(table.RecNo());
    page.grid->setCurrentIndex(page.model->index(row, 0));
    page.grid->selectRow(row);
  }
  // Only the shown page writes the status bar, so after Prepare refreshes all three pages it shows
  // the selected kind's count.
  if (static_cast<int>(kind) == pages_->currentIndex())
    status_->showMessage(QStringLiteral("%1 item(s)").arg(table.RecordCount()));
}

void DefinitionDatabaseWindow::AddItem(DefinitionKind kind) {
  // Refresh follows the editor whether or not the user confirmed, showing whatever the table now
  // holds.
  Of(kind).editor->Edit(store_.TableOf(kind), defs::EditorMode::Add);
  Refresh(kind);
}

void DefinitionDatabaseWindow::EditItem(DefinitionKind kind) {
  tables::Table& table = store_.TableOf(kind);
  // With an empty table, Return, double-click, the button and the menu item do nothing.
  if (table.IsEmpty()) return;
  Of(kind).editor->Edit(table, defs::EditorMode::Update);
  Refresh(kind);
}

void DefinitionDatabaseWindow::DeleteItem(DefinitionKind kind) {
  tables::Table& table = store_.TableOf(kind);
  if (table.IsEmpty()) return;
  // No is the default button, so pressing Return in the confirmation keeps the record.
  if (adminlib::MessageDialog(defs::kConfirmDeleteDefinitionMessage, {},
                              adminlib::DialogType::Information,
                              {adminlib::DialogButton::Yes, adminlib::DialogButton::No},
                              adminlib::DialogButton::No) != adminlib::ModalResult::Yes)
    return;
  // Deletes the table's current record, which the grid's selection keeps in step with the selected
  // row.
  table.Delete();
  Refresh(kind);
}

bool DefinitionDatabaseWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    for (const DefinitionKind kind : defs::kDefinitionKinds) {
      // Only key presses on one of the page grids are handled; anything else falls through to
      // QDialog.
      if (watched != Of(kind).grid) continue;
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        EditItem(kind);
        // Returning true consumes the key so the grid does not act on it as well.
        return true;
      }
      if (key == Qt::Key_Delete) {
        DeleteItem(kind);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void DefinitionDatabaseWindow::done(int result) {
  // Saving over a file that failed to load would lose the definitions it holds.
  if (const std::string unsafe = store_.UnsafeSaveReason(); !unsafe.empty()) {
    // With an unsafe reason nothing is written, so the file stays as it was.
    adminlib::ShowError("The definitions were not saved.\r" + unsafe);
  } else if (const defs::StoreResult saved = store_.SaveShortcutDefinitions(); !saved) {
    adminlib::ShowError("The definitions were not saved.\r" + saved.file.string() + ": " +
                        saved.error);
  }
  // Reloads whether or not the save succeeded, so the next opening shows what the store holds
  // afterwards.
  store_.LoadShortcutDefinitions(false);
  QDialog::done(result);
}

}  // namespace lw::app::ui
