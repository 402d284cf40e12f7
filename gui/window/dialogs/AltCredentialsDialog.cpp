/*
 * The alternate-credentials list: a grid over the credentials table, toolbar and pop-up commands
 * that open the shared edit dialog or delete rows, and a "Default &Logon..." entry. The grid's
 * current row drives the table cursor, so Edit and Delete act on the selected row. RefreshButtons
 * reloads the model, updates the commands and reselects the cursor row after every command. Reads
 * and moves of the table happen under its Guard. accept saves the list through the engine before
 * closing.
 */
#include "gui/window/dialogs/AltCredentialsDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "adminlib/MessageDialogs.h"
#include "engine/credentials/AltCredentials.h"
#include "engine/credentials/AltCredentialsFile.h"
#include "gui/widgets/OkCancelButtons.h"
#include "gui/window/PageHeader.h"

namespace lw::app::ui {
namespace {

// The indexes follow the order of the fields given to TableModel: domain 0, user name 1, password
// 2, description 3.
constexpr int kPasswordColumn = 2;
constexpr int kDescriptionColumn = 3;

/// The table as the grid shows it: the password masked (its length not shown either), the
/// description editable in place.
class CredentialsModel : public widgets::TableModel {
 public:
  explicit CredentialsModel(tables::Table& table, QObject* parent)
      : TableModel(table,
                   {{std::string(engine::kAltDomainField), QStringLiteral("Domain/Workgroup")},
                    {std::string(engine::kAltUserNameField), QStringLiteral("Username")},
                    {std::string(engine::kAltPasswordField), QStringLiteral("Password")},
                    {std::string(engine::kAltDescriptionField), QStringLiteral("Description")}},
                   parent) {}

  // For display, edit and tooltip roles the password cell is empty when no password is stored and
  // eight asterisks otherwise, whatever the real length. A view row past the record count gives an
  // empty value.
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.column() == kPasswordColumn &&
        (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)) {
      const std::size_t row = TableRow(index.row());
      if (row >= table().RecordCount()) return {};
      return table().TextAt(row, engine::kAltPasswordField).empty() ? QString()
                                                                    : QStringLiteral("********");
    }
    return TableModel::data(index, role);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // Dragging is removed from every cell; only the description column is made editable in place.
    Qt::ItemFlags flags = TableModel::flags(index) & ~Qt::ItemIsDragEnabled;
    if (index.column() == kDescriptionColumn) flags |= Qt::ItemIsEditable;
    return flags;
  }

  // Only an edit-role write to the description column is taken. The row is checked and the cursor
  // moved under the guard, so the count cannot change between the check and the write.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole || index.column() != kDescriptionColumn) return false;
    const std::size_t row = TableRow(index.row());
    auto guard = table().Guard();
    if (row >= table().RecordCount()) return false;
    table().MoveTo(row);
    table().FieldByName(engine::kAltDescriptionField).SetAsString(value.toString().toStdString());
    return true;
  }
};

}  // namespace

AltCredentialsDialog::AltCredentialsDialog(platform::Platform& platform,
                                           tables::Table& tbAltCredentials,
                                           std::filesystem::path programFolder, QWidget* parent)
    : QDialog(parent),
      platform_(platform),
      table_(tbAltCredentials),
      programFolder_(std::move(programFolder)) {
  setObjectName(QStringLiteral("TMachineAlternateCredentials"));
  setWindowTitle(QStringLiteral("Alternate Credentials"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(new PageHeader(QStringLiteral("Alternate Credentials"),
                                   QStringLiteral("Manage program alternate credentials"), this));
  auto* toolbar = new QToolBar(this);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  add_ = toolbar->addAction(QStringLiteral("&Add"));
  edit_ = toolbar->addAction(QStringLiteral("&Edit"));
  delete_ = toolbar->addAction(QStringLiteral("&Delete"));
  clearAll_ = toolbar->addAction(QStringLiteral("&Clear All"));
  toolbar->addSeparator();
  defaultLogon_ = toolbar->addAction(QStringLiteral("Default &Logon..."));
  layout->addWidget(toolbar);

  model_ = new CredentialsModel(table_, this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("grdAltCredentials"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Editing starts by clicking an already selected cell or by the platform edit key; the model's
  // flags limit it to the description.
  grid_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  grid_->verticalHeader()->setVisible(false);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->horizontalHeader()->setDefaultSectionSize(130);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter on the grid catches the Delete key for DeleteRow.
  grid_->installEventFilter(this);
  auto* gridLayout = new QVBoxLayout;
  gridLayout->setContentsMargins(8, 0, 8, 0);
  gridLayout->addWidget(grid_);
  layout->addLayout(gridLayout, 1);

  popup_ = new QMenu(this);
  QAction* popupAdd = popup_->addAction(QStringLiteral("&Add"));
  QAction* popupEdit = popup_->addAction(QStringLiteral("&Edit"));
  QAction* popupDelete = popup_->addAction(QStringLiteral("&Delete"));
  QAction* popupClear = popup_->addAction(QStringLiteral("&Clear All"));
  // The pop-up's items are enabled just before it shows. Add stays enabled even on an empty table.
  connect(popup_, &QMenu::aboutToShow, this, [this, popupEdit, popupDelete, popupClear] {
    const bool any = engine::AltCredentialCommandsEnabled(table_);
    for (QAction* action : {popupEdit, popupDelete, popupClear})
      action->setEnabled(any);
  });
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->popup(grid_->viewport()->mapToGlobal(at)); });

  const widgets::OkCancelButtons buttons =
      widgets::MakeOkCancelButtons(*this, QStringLiteral("&OK"), QStringLiteral("&Cancel"));
  ok_ = buttons.ok;
  cancel_ = buttons.cancel;
  buttons.box->setContentsMargins(8, 0, 8, 0);
  layout->addWidget(buttons.box);
  // Both dialogs are created once as children and reused for every command.
  editor_ = new AltCredentialEditDialog(table_, this);
  defaultLogonDialog_ = new DefaultLogonDialog(platform_, programFolder_, this);
  connect(defaultLogon_, &QAction::triggered, defaultLogonDialog_, &DefaultLogonDialog::Open);

  // Each toolbar action and its pop-up twin run the same member.
  for (auto [action, command] : {std::pair{add_, &AltCredentialsDialog::AddRow},
                                 {popupAdd, &AltCredentialsDialog::AddRow},
                                 {edit_, &AltCredentialsDialog::EditRow},
                                 {popupEdit, &AltCredentialsDialog::EditRow},
                                 {delete_, &AltCredentialsDialog::DeleteRow},
                                 {popupDelete, &AltCredentialsDialog::DeleteRow},
                                 {clearAll_, &AltCredentialsDialog::ClearAll},
                                 {popupClear, &AltCredentialsDialog::ClearAll}})
    connect(action, &QAction::triggered, this, command);
  connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    // A double click on the description column does not open the editor, leaving that column to
    // in-place editing.
    if (index.column() != kDescriptionColumn) EditRow();
  });
  // Selecting a row moves the table cursor to it. The bound is checked under the guard because the
  // grid can be briefly out of step with the table.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            auto guard = table_.Guard();
            if (current.isValid() && static_cast<std::size_t>(current.row()) < table_.RecordCount())
              table_.MoveTo(static_cast<std::size_t>(current.row()));
          });
  // "&OK" reaches the overridden accept, which saves before closing.
  connect(buttons.box, &QDialogButtonBox::accepted, this, &AltCredentialsDialog::accept);
  resize(600, 340);
}

// The cursor is placed on the first row under the guard, which is released before RefreshButtons
// reselects it.
void AltCredentialsDialog::Prepare() {
  {
    auto guard = table_.Guard();
    if (!table_.IsEmpty()) table_.First();
  }
  RefreshButtons();
}

void AltCredentialsDialog::Open() {
  Prepare();
  exec();
}

void AltCredentialsDialog::RefreshButtons() {
  model_->Refresh();
  grid_->resizeColumnsToContents();
  const bool any = engine::AltCredentialCommandsEnabled(table_);
  edit_->setEnabled(any);
  delete_->setEnabled(any);
  clearAll_->setEnabled(any);
  // -1 stands for no current record, for example an empty table, and then no row is selected.
  std::ptrdiff_t current = -1;
  {
    auto guard = table_.Guard();
    current = table_.RecNo();
  }
  // Selecting moves the table's cursor, which takes the lock again.
  if (current >= 0) grid_->selectRow(static_cast<int>(current));
}

void AltCredentialsDialog::AddRow() {
  // The result of Add is not used; the grid is refreshed whether or not a row was added.
  editor_->Add();
  RefreshButtons();
}

void AltCredentialsDialog::EditRow() {
  // The Delete key and double click reach these members even when the actions are disabled, so
  // each command checks again.
  if (!engine::AltCredentialCommandsEnabled(table_)) return;
  editor_->Edit();
  RefreshButtons();
}

void AltCredentialsDialog::DeleteRow() {
  if (!engine::AltCredentialCommandsEnabled(table_)) return;
  // The row is deleted only when the user confirms; the grid is refreshed either way.
  if (adminlib::ConfirmYesNo(engine::kAltConfirmDeleteMessage)) engine::DeleteAltCredential(table_);
  RefreshButtons();
}

void AltCredentialsDialog::ClearAll() {
  if (!engine::AltCredentialCommandsEnabled(table_)) return;
  if (adminlib::ConfirmYesNo(engine::kAltConfirmClearAllMessage))
    engine::ClearAltCredentials(table_);
  RefreshButtons();
}

void AltCredentialsDialog::accept() {
  std::string error;
  // A password that cannot be sealed is not written in the clear: the old file stays.
  if (!engine::SaveAltCredentials(platform_, table_, programFolder_, error))
    adminlib::ShowError("The alternate credentials were not saved.\r" + error);
  // The dialog closes even when saving failed; the error is shown first, joined to the message
  // with a carriage return.
  QDialog::accept();
}

// The Delete key is consumed, so the grid never handles it as well.
bool AltCredentialsDialog::eventFilter(QObject* watched, QEvent* event) {
  // While a description is edited in place the keys go to its editor, not to the grid.
  if (watched == grid_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    DeleteRow();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace lw::app::ui
