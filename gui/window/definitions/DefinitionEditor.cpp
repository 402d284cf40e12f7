/*
 * Builds one modal editor for a single definition kind and moves values between its widgets and a
 * definition table. The constructor lays out a header, then rows chosen by kind: text boxes kept
 * in `edits_` by field name, the location list, and for Normal the window-state list and "&Demo";
 * the copy kinds get one browse button. `Edit` binds the table and mode, fills the widgets, and
 * runs the dialog. `AddUpdate` collects `Values`, has the editing rules check them against that
 * table, and stores and closes only when no refusal message comes back. `table_` is set only while
 * `Edit` runs.
 */
#include "gui/window/definitions/DefinitionEditor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QVBoxLayout>

#include "adminlib/MessageDialogs.h"
#include "app/settings/SettingsRules.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/window/PageHeader.h"

namespace lw::app::ui {
namespace {

namespace defs = definitions;
using defs::DefinitionKind;

// Per-kind texts: the object name, the window caption, and the header's title and description.
struct KindTexts {
  const char* objectName;
  const char* caption;
  const char* title;
  const char* description;
};

KindTexts TextsOf(DefinitionKind kind) {
  switch (kind) {
    case DefinitionKind::Normal:
      return {"TFrmAddNormal", "Add / Update ShortCut Information [Normal]",
              "Normal - ShortCut Information", "Shows the normal shortcut information."};
    case DefinitionKind::FileCopy:
      return {"TFrmAddFileCopy", "Add / Update ShortCut Information [File Copy]",
              "File Copy - ShortCut Information", "Shows the file copy shortcut information."};
    case DefinitionKind::DirectoryCopy:
      return {"TFrmAddDirectoryCopy", "Add / Update ShortCut Information [Directory Copy]",
              "Directory Copy - ShortCut Information",
              "Shows the directory copy shortcut information."};
  }
  // Reached only for a value outside the three kinds; all fields are then null.
  return {};
}

// Uses the view's size explicitly because a `string_view` need not end in a NUL.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

DefinitionEditor::DefinitionEditor(DefinitionKind kind, defs::FolderExists folderExists,
                                   QWidget* parent)
    : QDialog(parent), kind_(kind), folderExists_(std::move(folderExists)) {
  const KindTexts texts = TextsOf(kind);
  setObjectName(QString::fromLatin1(texts.objectName));
  setWindowTitle(QString::fromLatin1(texts.caption));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(new PageHeader(QString::fromLatin1(texts.title),
                                   QString::fromLatin1(texts.description), this));
  auto* form = new QFormLayout;
  form->setContentsMargins(12, 8, 12, 4);
  layout->addLayout(form);

  // Made before the per-kind rows so that each kind can place the same list at its own position in
  // the form.
  location_ = new QComboBox(this);
  location_->setObjectName(QStringLiteral("cbShellSpecialFolder"));
  for (const std::string_view name : defs::kLocationNames)
    location_->addItem(Text(name));
  location_->setMaxVisibleItems(12);

  // Each row helper looks up the box that `AddEdit` has just stored under `field`, so the field
  // name must be new to `edits_`.
  const auto addRow = [&](const char* field, const char* objectName, const char* label) {
    AddEdit(field, objectName);
    form->addRow(QString::fromLatin1(label), edits_.find(field)->second);
  };
  // Only the two copy kinds call this, each once, so `browse_` stays null for Normal and holds one
  // button otherwise.
  const auto addBrowseRow = [&](const char* field, const char* objectName, const char* label) {
    AddEdit(field, objectName);
    auto* row = new QHBoxLayout;
    row->addWidget(edits_.find(field)->second, 1);
    browse_ = new QToolButton(this);
    browse_->setText(QStringLiteral("..."));
    browse_->setToolTip(QStringLiteral("Browse"));
    row->addWidget(browse_);
    form->addRow(QString::fromLatin1(label), row);
    connect(browse_, &QToolButton::clicked, this, &DefinitionEditor::Browse);
  };

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(12, 4, 12, 0);
  switch (kind) {
    case DefinitionKind::Normal: {
      addRow(defs::kShortCutName.data(), "edName", "Name");
      addRow(defs::kLinkName.data(), "edLinkName", "Linkname");
      addRow(defs::kTargetFileName.data(), "edTargetFileName", "Target Filename");
      form->addRow(QStringLiteral("Location"), location_);
      addRow(defs::kWorkingDir.data(), "edWorkingDirectory", "Working Directory");
      addRow(defs::kArguments.data(), "edArguments", "Arguments");
      addRow(defs::kIconFileName.data(), "edIconFileName", "Icon Filename");
      addRow(defs::kIconIndex.data(), "edIconIndex", "Icon Index");
      // Only whole numbers can be typed as the icon index.
      edits_.find(defs::kIconIndex)->second->setValidator(new QIntValidator(this));
      showWindow_ = new QComboBox(this);
      showWindow_->setObjectName(QStringLiteral("cbShowWindow"));
      for (const std::string_view name : defs::kShowWindowNames)
        showWindow_->addItem(Text(name));
      form->addRow(QStringLiteral("Show Window"), showWindow_);
      addRow(defs::kDescription.data(), "edDescription", "Description");
      demo_ = new QPushButton(QStringLiteral("&Demo"), this);
      buttons->addWidget(demo_);
      // Replaces every widget's value with the demo set, including fields the user had already
      // typed.
      connect(demo_, &QPushButton::clicked, this,
              [this] { SetValues(defs::DemoDefinitionValues()); });
      break;
    }
    case DefinitionKind::FileCopy: {
      addRow(defs::kShortCutName.data(), "edName", "Name");
      addBrowseRow(defs::kSourceLinkFileName.data(), "edSourceFileName", "Source .lnk Filename");
      QLineEdit* source = edits_.find(defs::kSourceLinkFileName)->second;
      // A name pasted with its quotes is kept without them.
      connect(source, &QLineEdit::textChanged, this, [source](const QString& text) {
        const QString stripped = QString::fromStdString(StripFileNameQuotes(text.toStdString()));
        if (stripped != text) source->setText(stripped);
      });
      form->addRow(QStringLiteral("Location"), location_);
      break;
    }
    case DefinitionKind::DirectoryCopy: {
      addRow(defs::kShortCutName.data(), "edName", "Name");
      addBrowseRow(defs::kSourceDirectory.data(), "edDirectoryName",
                   "Source Directory (.lnk files)");
      form->addRow(QStringLiteral("Location"), location_);
      break;
    }
  }
  buttons->addStretch();
  addUpdate_ = new QPushButton(QStringLiteral("&Add / Update"), this);
  // Enter in any box triggers "&Add / Update".
  addUpdate_->setDefault(true);
  buttons->addWidget(addUpdate_);
  layout->addLayout(buttons);
  connect(addUpdate_, &QPushButton::clicked, this, &DefinitionEditor::AddUpdate);
  setMinimumWidth(460);
}

void DefinitionEditor::AddEdit(std::string_view field, const char* objectName) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromLatin1(objectName));
  // The box's length limit comes from the size of the matching field in the kind's table
  // definition. A field with no match keeps QLineEdit's default limit.
  for (const tables::FieldDef& def : defs::DefinitionFieldDefs(kind_))
    if (def.name == field) edit->setMaxLength(static_cast<int>(def.size));
  // `emplace` keeps the first box if a field name were added twice.
  edits_.emplace(std::string(field), edit);
}

QLineEdit* DefinitionEditor::edit(std::string_view field) const {
  const auto found = edits_.find(field);
  return found == edits_.end() ? nullptr : found->second;
}

defs::DefinitionValues DefinitionEditor::Values() const {
  // Starts from the kind's fresh values, so any field without a widget keeps its default, and then
  // lets every box and list overwrite its own field.
  defs::DefinitionValues values = defs::NewDefinitionValues(kind_);
  for (const auto& [field, box] : edits_)
    values[field] = box->text().toStdString();
  values[std::string(defs::kShellSpecialFolder)] = location_->currentText().toStdString();
  if (showWindow_) values[std::string(defs::kShowCmd)] = showWindow_->currentText().toStdString();
  return values;
}

void DefinitionEditor::SetValues(const defs::DefinitionValues& values) {
  // A field missing from `values` empties its box, so no text from an earlier definition is left
  // behind.
  for (const auto& [field, box] : edits_) {
    const auto found = values.find(field);
    box->setText(found == values.end() ? QString() : QString::fromStdString(found->second));
  }
  const auto value = [&values](std::string_view field) {
    const auto found = values.find(field);
    return found == values.end() ? std::string() : found->second;
  };
  // The location and window-state lists are selected by index, looked up from the stored text. A
  // missing field is looked up as an empty string.
  location_->setCurrentIndex(
      static_cast<int>(defs::LocationEntryIndex(value(defs::kShellSpecialFolder))));
  if (showWindow_) showWindow_->setCurrentIndex(defs::ShowWindowEntryIndex(value(defs::kShowCmd)));
}

bool DefinitionEditor::Edit(tables::Table& table, defs::EditorMode mode) {
  // `AddUpdate` reads these while the dialog runs. Clearing `table_` after `exec` makes any later
  // click do nothing.
  table_ = &table;
  mode_ = mode;
  SetValues(mode == defs::EditorMode::Add ? defs::NewDefinitionValues(kind_)
                                          : defs::CurrentDefinitionValues(table, kind_));
  // Every kind has a name row, so this lookup always finds a box.
  edits_.find(defs::kShortCutName)->second->setFocus();
  const bool stored = exec() == QDialog::Accepted;
  table_ = nullptr;
  return stored;
}

void DefinitionEditor::AddUpdate() {
  if (!table_) return;
  const defs::DefinitionValues values = Values();
  // An empty string means accepted. Any other string is the message shown, and the editor stays
  // open with the user's values.
  const std::string refused =
      defs::CheckDefinitionValues(*table_, kind_, mode_, values, folderExists_);
  if (!refused.empty()) {
    adminlib::ShowError(refused);
    return;
  }
  defs::StoreDefinitionValues(*table_, mode_, values);
  accept();
}

void DefinitionEditor::Browse() {
  // The browse button exists only for the copy kinds, so anything other than File Copy here is
  // Directory Copy.
  if (kind_ == DefinitionKind::FileCopy) {
    const QString file = widgets::CurrentFileDialogs().OpenFileName(
        this, {QStringLiteral("Source .lnk Filename"),
               QStringLiteral("Shortcut Link File (*.lnk)"),
               QStringLiteral("lnk"),
               {}});
    // A cancelled dialog returns an empty name and leaves the box unchanged. The same holds for
    // the folder below.
    if (!file.isEmpty()) edit(defs::kSourceLinkFileName)->setText(file);
    return;
  }
  const QString folder = widgets::CurrentFileDialogs().ExistingDirectory(
      this, {QStringLiteral("Source Directory (.lnk files)"), {}, {}, {}});
  if (!folder.isEmpty()) edit(defs::kSourceDirectory)->setText(folder);
}

}  // namespace lw::app::ui
