/*
 * Edits one machine's basic data in a dialog: one line editor per BasicDataEditors entry on the
 * Basic tab, plus a multi-line editor for installed applications. The stored values are read once
 * under the store's guard. OK collects the editors' texts in the same order with the applications
 * text last, then writes them back under the guard. On success it notifies recordsChanged and
 * accepts; on failure it shows the error and stays open.
 */
#include "gui/window/machines/EditBasicDataDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "adminlib/MessageDialogs.h"
#include "discovery/tools/BasicDataEdit.h"
#include "gui/widgets/OkCancelButtons.h"

namespace lw::app::ui {

EditBasicDataDialog::EditBasicDataDialog(const MachineToolsContext& context, std::int32_t id,
                                         QWidget* parent)
    : QDialog(parent), context_(context), id_(id) {
  setObjectName(QStringLiteral("TMachineEditExtraDataForm"));
  setWindowTitle(QStringLiteral("Edit Basic Data"));
  discovery::BasicData stored;
  {
    const auto guard = context_.machines->Guard();
    stored = discovery::ReadBasicData(*context_.machines, id_);
  }
  auto* layout = new QVBoxLayout(this);
  auto* pages = new QTabWidget(this);
  auto* basic = new QWidget(pages);
  auto* form = new QFormLayout(basic);
  const auto& fields = discovery::BasicDataEditors();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // stored.texts and stored.editable are indexed in step with the editor fields; their last
    // entries belong to the applications page.
    auto* editor = new QLineEdit(QString::fromStdString(stored.texts[i]), basic);
    // Fields that are not editable are shown but disabled.
    editor->setEnabled(stored.editable[i]);
    form->addRow(
        QString::fromLatin1(fields[i].label.data(), static_cast<int>(fields[i].label.size())),
        editor);
    editors_.push_back(editor);
  }
  pages->addTab(basic, QStringLiteral("&Basic"));
  apps_ = new QPlainTextEdit(QString::fromStdString(stored.texts.back()), pages);
  apps_->setEnabled(stored.editable.back());
  pages->addTab(apps_, QStringLiteral("&Installed Applications"));
  layout->addWidget(pages);
  const widgets::OkCancelButtons buttons = widgets::MakeOkCancelButtons(*this);
  ok_ = buttons.ok;
  layout->addWidget(buttons.box);
  // OK is offered once something was edited.
  ok_->setEnabled(false);
  for (QLineEdit* editor : editors_)
    connect(editor, &QLineEdit::textEdited, this, [this] { ok_->setEnabled(true); });
  // Connected after the initial text is set, so the starting content does not enable OK.
  connect(apps_, &QPlainTextEdit::textChanged, this, [this] { ok_->setEnabled(true); });
  connect(buttons.box, &QDialogButtonBox::accepted, this, &EditBasicDataDialog::Ok);
  resize(440, 520);
}

void EditBasicDataDialog::Ok() {
  discovery::BasicData edited;
  // Same order as the editors were built, so each text lines up with the field it was read from.
  for (QLineEdit* editor : editors_)
    edited.texts.push_back(editor->text().toStdString());
  edited.texts.push_back(apps_->toPlainText().toStdString());
  std::string error;
  {
    const auto guard = context_.machines->Guard();
    error = discovery::WriteBasicData(*context_.machines, id_, edited);
  }
  // On error the message is shown and the dialog stays open with the edits intact.
  if (!error.empty()) {
    adminlib::ShowError(error);
    return;
  }
  // Only this machine's id is reported, and only when a callback is set.
  if (context_.recordsChanged) context_.recordsChanged({id_});
  accept();
}

}  // namespace lw::app::ui
