/*
 * Builds the "Available ShortCuts" chooser: a kind list above a stack of pages, one per kind, each
 * with a combo box of that kind's definition names. The definition store fills the name lists
 * through a callback installed here, and every change of kind reloads the definition files.
 * Choosing a name moves that kind's table cursor to the matching record. `Pick` resets the choice,
 * runs the dialog, and returns the record picked with "&Execute", or nothing when the dialog is
 * closed another way. Kind-list positions, stack pages and `names_` slots are all treated as equal
 * to the kind's numeric value.
 */
#include "gui/window/definitions/DefinitionPicker.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "adminlib/MessageDialogs.h"
#include "definitions/DefinitionRecord.h"
#include "gui/window/PageHeader.h"

namespace lw::app::ui {
namespace {

namespace defs = definitions;
using defs::DefinitionKind;

// Per-kind texts: the kind-list entry, the page's object name, the page's explanation, and the
// name list's object name.
struct KindTexts {
  const char* entry;
  const char* page;
  const char* explanation;
  const char* list;
};

KindTexts TextsOf(DefinitionKind kind) {
  switch (kind) {
    case DefinitionKind::Normal:
      return {"ShortCut via Normal", "ShortCutNormal",
              "This action will create a shortcut to all available\n"
              "machines in the Machines Queue. You can also\n"
              "remove a shortcut via the Remove method.",
              "cbNormalNames"};
    case DefinitionKind::FileCopy:
      return {"ShortCut via File Copy", "ShortCutFileCopy",
              "This action will create a shortcut to all available\n"
              "machines in the Machines Queue via File Copy\n"
              "of .lnk file(s).  You can also remove a shortcut via\n"
              "the Remove method.",
              "cbFileCopyNames"};
    case DefinitionKind::DirectoryCopy:
      return {"ShortCut via Directory Copy", "ShortCutDirectoryCopy",
              "This action will create a shortcut to all available\n"
              "machines in the Machines Queue via Directory\n"
              "Copy of .lnk file(s). and directories. You can also\n"
              "remove a shortcut via the Remove method.",
              "cbDirectoryCopyNames"};
  }
  return {};
}

// Captions of the "&Shortcut Database" menu. The letter after each '&' is that entry's mnemonic.
const char* DatabaseEntry(DefinitionKind kind) {
  switch (kind) {
    case DefinitionKind::Normal:
      return "Add/Edit ShortCut Information [&Normal]";
    case DefinitionKind::FileCopy:
      return "Add/Edit ShortCut Information [&File Copy]";
    case DefinitionKind::DirectoryCopy:
      return "Add/Edit ShortCut Information [&Directory Copy]";
  }
  return "";
}

}  // namespace

DefinitionPicker::DefinitionPicker(defs::DefinitionStore& store,
                                   std::function<void(DefinitionKind)> openDatabase,
                                   QWidget* parent)
    : QDialog(parent), store_(store), openDatabase_(std::move(openDatabase)) {
  setObjectName(QStringLiteral("TMachineAvailableShortCuts"));
  setWindowTitle(QStringLiteral("Available ShortCuts"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);

  header_ = new PageHeader({}, {}, this);
  layout->addWidget(header_);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(12, 8, 12, 4);
  body->addWidget(new QLabel(QStringLiteral("ShortCut Action you want to create or remove"), this));
  kinds_ = new QComboBox(this);
  kinds_->setObjectName(QStringLiteral("cbActions"));
  pages_ = new QStackedWidget(this);
  // Entries and pages are added in `kDefinitionKinds` order, while `CurrentKind` and `KindChanged`
  // convert positions straight to kinds. The two must therefore agree.
  for (const DefinitionKind kind : defs::kDefinitionKinds) {
    const KindTexts texts = TextsOf(kind);
    kinds_->addItem(QString::fromLatin1(texts.entry));
    auto* page = new QWidget(pages_);
    page->setObjectName(QString::fromLatin1(texts.page));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 8, 0, 0);
    pageLayout->addWidget(new QLabel(QString::fromLatin1(texts.explanation), page));
    pageLayout->addWidget(new QLabel(QStringLiteral("Select a item from the database:"), page));
    // The slot is written through a reference so that `names(kind)` later returns this list.
    QComboBox*& list = names_.at(static_cast<std::size_t>(kind));
    list = new QComboBox(page);
    list->setObjectName(QString::fromLatin1(texts.list));
    pageLayout->addWidget(list);
    pageLayout->addStretch();
    pages_->addWidget(page);
    connect(list, &QComboBox::currentIndexChanged, this,
            [this, kind](int index) { NameChosen(kind, index); });
  }
  body->addWidget(kinds_);
  body->addWidget(pages_);
  layout->addLayout(body, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(12, 0, 12, 0);
  database_ = new QToolButton(this);
  database_->setText(QStringLiteral("&Shortcut Database"));
  database_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(database_);
  for (const DefinitionKind kind : defs::kDefinitionKinds) {
    connect(menu->addAction(QString::fromLatin1(DatabaseEntry(kind))), &QAction::triggered, this,
            [this, kind] {
              if (openDatabase_) openDatabase_(kind);
              // Opening the database runs modally, so by this point the window has closed and
              // saved. The reload shows its result.
              KindChanged();  // rereads what the database window saved
            });
  }
  database_->setMenu(menu);
  buttons->addWidget(database_);
  buttons->addStretch();
  execute_ = new QPushButton(QStringLiteral("&Execute"), this);
  execute_->setDefault(true);
  close_ = new QPushButton(QStringLiteral("Cl&ose"), this);  // &C is &Create's
  buttons->addWidget(execute_);
  buttons->addWidget(close_);
  layout->addLayout(buttons);

  connect(kinds_, &QComboBox::currentIndexChanged, this, &DefinitionPicker::KindChanged);
  connect(execute_, &QPushButton::clicked, this, &DefinitionPicker::Execute);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  // The store calls this whenever it has new names for a kind. The destructor clears it so the
  // store never calls into a destroyed picker.
  store_.SetNameListRefill(
      [this](DefinitionKind kind, const std::vector<std::string>& names) { Refill(kind, names); });
  setMinimumWidth(420);
}

DefinitionPicker::~DefinitionPicker() {
  store_.SetNameListRefill(nullptr);
}

QComboBox* DefinitionPicker::names(DefinitionKind kind) const {
  return names_.at(static_cast<std::size_t>(kind));
}

DefinitionKind DefinitionPicker::CurrentKind() const {
  // An empty kind list reports -1; this maps it to the first kind.
  return static_cast<DefinitionKind>(std::max(0, kinds_->currentIndex()));
}

void DefinitionPicker::Refill(DefinitionKind kind, const std::vector<std::string>& names) {
  QComboBox* list = this->names(kind);
  // `filling_` stops `NameChosen` from moving the table cursor while `clear` and `addItem` emit
  // index changes.
  filling_ = true;
  list->clear();
  for (const std::string& name : names)
    list->addItem(QString::fromStdString(name));
  list->setCurrentIndex(names.empty() ? -1 : 0);
  filling_ = false;
  // Lists of other kinds are refilled without touching "&Execute", which follows only the shown
  // kind.
  if (kind == CurrentKind()) execute_->setEnabled(!names.empty());
}

void DefinitionPicker::KindChanged() {
  const DefinitionKind kind = CurrentKind();
  pages_->setCurrentIndex(static_cast<int>(kind));
  // The per-kind name lists are filled by the refill callback as the store reports names, and the
  // count below is read after this load.
  const defs::StoreResult loaded = store_.LoadShortcutDefinitions(true);
  // A file that exists but cannot be read is said; a first start simply has none.
  if (!loaded && std::filesystem::exists(loaded.file))
    adminlib::ShowError(loaded.file.string() + ": " + loaded.error);
  // Nothing to execute without a definition of the kind.
  execute_->setEnabled(names(kind)->count() > 0);
}

void DefinitionPicker::NameChosen(DefinitionKind kind, int index) {
  if (filling_ || index < 0) return;
  // The list holds the table's names in table order: the entry is the record.
  tables::Table& table = store_.TableOf(kind);
  // The bound check covers a list that no longer matches a shorter table.
  if (static_cast<std::size_t>(index) < table.RecordCount())
    table.MoveTo(static_cast<std::size_t>(index));
}

void DefinitionPicker::Prepare(Purpose purpose) {
  const ChooserRequest texts = ChooserRequestFor(purpose);
  header_->SetTexts(QString::fromStdString(texts.topText),
                    QString::fromStdString(texts.bottomText));
  execute_->setText(QString::fromStdString(texts.executeCaption));
  // Cleared so that leaving with "Cl&ose" or the title bar makes `Pick` return no choice.
  picked_.reset();
  // `setCurrentIndex` emits no change signal when the index is already 0, so `KindChanged` is
  // called directly in that case.
  if (kinds_->currentIndex() != 0)
    kinds_->setCurrentIndex(0);  // runs the kind change
  else
    KindChanged();
}

std::optional<ShortCutChoice> DefinitionPicker::Pick(Purpose purpose) {
  Prepare(purpose);
  exec();
  return picked_;
}

void DefinitionPicker::Execute() {
  const DefinitionKind kind = CurrentKind();
  const tables::Table& table = store_.TableOf(kind);
  const int index = names(kind)->currentIndex();
  // With no name selected (-1) or a stale index, the click does nothing and the picker stays open.
  if (index < 0 || static_cast<std::size_t>(index) >= table.RecordCount()) return;
  const auto row = static_cast<std::size_t>(index);
  picked_ = ChoiceOf(store_, kind, row);
  accept();
}

}  // namespace lw::app::ui
