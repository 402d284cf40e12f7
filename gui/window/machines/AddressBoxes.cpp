/*
 * Builds the four-box IPv4 editor and the "IP Range" group that stacks two of them as From and To.
 * Each box is a digit-only QLineEdit whose text changes all feed the single changed signal. The
 * widget filters every box's key presses, so a typed "." moves focus instead of being entered.
 * Text, AnyNonZero, Reset and SetText read or write all four boxes together, and the readers
 * convert each box with toInt, so an empty box counts as 0.
 */
#include "gui/window/machines/AddressBoxes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>

namespace lw::app::ui {

AddressBoxes::AddressBoxes(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  // Zero to three digits, so a box may be left empty while typing.
  const QRegularExpression digits(QStringLiteral("\\d{0,3}"));
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    if (i > 0) row->addWidget(new QLabel(QStringLiteral("."), this));
    QLineEdit* box = new QLineEdit(QStringLiteral("0"), this);
    box->setValidator(new QRegularExpressionValidator(digits, box));
    box->setMaxLength(3);
    box->setAlignment(Qt::AlignRight);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    // Routes this box's key events through eventFilter below, where "." is intercepted.
    box->installEventFilter(this);
    connect(box, &QLineEdit::textChanged, this, &AddressBoxes::changed);
    boxes_[i] = box;
    row->addWidget(box);
  }
  row->addStretch();
  setFocusProxy(boxes_[0]);
}

std::string AddressBoxes::Text() const {
  std::string text;
  for (const QLineEdit* box : boxes_) {
    if (!text.empty()) text += '.';
    text += std::to_string(box->text().toInt());
  }
  return text;
}

bool AddressBoxes::AnyNonZero() const {
  for (const QLineEdit* box : boxes_) {
    if (box->text().toInt() != 0) return true;
  }
  return false;
}

void AddressBoxes::Reset() {
  for (QLineEdit* box : boxes_)
    box->setText(QStringLiteral("0"));
}

void AddressBoxes::SetText(const std::string& dotted) {
  // Fewer than four parts leave the remaining boxes at "0", and parts past the fourth are ignored.
  // For example, "192.168" fills 192, 168, 0, 0.
  const QStringList parts = QString::fromStdString(dotted).split(QLatin1Char('.'));
  for (std::size_t i = 0; i < boxes_.size(); ++i)
    boxes_[i]->setText(i < static_cast<std::size_t>(parts.size()) ? parts[static_cast<int>(i)]
                                                                  : QStringLiteral("0"));
}

bool AddressBoxes::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      if (boxes_[i] != watched) continue;
      // "." moves on to the next box instead of being entered.
      if (key->text() == QLatin1String(".")) {
        // In the last box the dot is still swallowed, but focus stays where it is.
        if (i + 1 < boxes_.size()) {
          boxes_[i + 1]->setFocus();
          boxes_[i + 1]->selectAll();
        }
        // Returning true consumes the key, so the dot never reaches the box.
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

AddressRangeGroup::AddressRangeGroup(QWidget* parent)
    : QGroupBox(QStringLiteral("IP Range"), parent) {
  auto* form = new QFormLayout(this);
  from_ = new AddressBoxes(this);
  to_ = new AddressBoxes(this);
  form->addRow(QStringLiteral("From:"), from_);
  form->addRow(QStringLiteral("To:"), to_);
}

}  // namespace lw::app::ui
