/*
 * Builds a fixed-size dialog with two operator and value lines around an And/Or choice, and turns
 * them into filter conditions for one field. Every operator box lists the operators in enum order,
 * so a box's index is the operator itself and -1 means none chosen. OK follows only the first
 * line.
 */
#include "gui/window/tree/CustomFilterDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

namespace lw::app::ui {

CustomFilterDialog::CustomFilterDialog(const QString& fieldCaption, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Custom Filter"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Show rows where:"), this), 0, 0, 1, 2);
  auto* field = new QLabel(fieldCaption, this);
  QFont bold = field->font();
  bold.setBold(true);
  field->setFont(bold);
  layout->addWidget(field, 1, 0, 1, 2);
  auto* and_ = new QRadioButton(QStringLiteral("&And"), this);
  or_ = new QRadioButton(QStringLiteral("&Or"), this);
  and_->setChecked(true);
  auto* joins = new QHBoxLayout;
  joins->addWidget(and_);
  joins->addWidget(or_);
  joins->addStretch(1);
  // The two lines go to grid rows 2 and 4, with the join choice between them at row 3.
  for (int line = 0; line < 2; ++line) {
    auto* op = new QComboBox(this);
    // Items are added in enum order, so Line can cast the current index straight back to an
    // operator.
    for (std::size_t i = 0; i < discovery::kFilterOperatorCount; ++i) {
      const std::string_view text =
          discovery::FilterOperatorText(static_cast<discovery::FilterOperator>(i));
      op->addItem(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
    }
    op->setCurrentIndex(-1);
    // Each box is watched by this dialog so eventFilter can catch its Delete key.
    op->installEventFilter(this);
    op->setMinimumWidth(op->sizeHint().width());
    auto* value = new QLineEdit(this);
    ops_[static_cast<std::size_t>(line)] = op;
    values_[static_cast<std::size_t>(line)] = value;
    const int row = line == 0 ? 2 : 4;
    layout->addWidget(op, row, 0);
    layout->addWidget(value, row, 1);
  }
  layout->addLayout(joins, 3, 0, 1, 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setDefault(true);
  layout->addWidget(buttons, 5, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  const auto update = [this] { ok_->setEnabled(Line(0).Complete()); };
  connect(ops_[0], &QComboBox::currentIndexChanged, this, update);
  connect(values_[0], &QLineEdit::textChanged, this, update);
  update();
  // The size is fixed from the hint once every widget is in place.
  setFixedSize(sizeHint());
}

bool CustomFilterDialog::eventFilter(QObject* watched, QEvent* event) {
  // The Delete key clears an operator's choice.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
    if (auto* op = qobject_cast<QComboBox*>(watched)) {
      op->setCurrentIndex(-1);
      // Returning true consumes the key, so the box does not handle it as well.
      return true;
    }
  return QDialog::eventFilter(watched, event);
}

discovery::CustomFilterLine CustomFilterDialog::Line(int line) const {
  discovery::CustomFilterLine result;
  const int index = op(line)->currentIndex();
  // An index of -1 leaves result.op at its default.
  if (index >= 0) result.op = static_cast<discovery::FilterOperator>(index);
  result.value = value(line)->text().toStdString();
  return result;
}

discovery::FilterConditions CustomFilterDialog::Conditions(const std::string& fieldName) const {
  // And is checked at start and the two radio buttons share a parent, so the join is Or exactly
  // when the Or button is checked.
  return discovery::CustomFilterConditions(fieldName, Line(0), or_->isChecked(), Line(1));
}

}  // namespace lw::app::ui
