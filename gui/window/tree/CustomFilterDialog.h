#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "discovery/filters/MachineFilter.h"

namespace lw::app::ui {

/// "Custom Filter": two lines of operator and value joined by "&And" or "&Or"; OK is open while
/// the first line is complete.
class CustomFilterDialog : public QDialog {
  Q_OBJECT

 public:
  CustomFilterDialog(const QString& fieldCaption, QWidget* parent = nullptr);

  QComboBox* op(int line) const { return ops_[static_cast<std::size_t>(line)]; }
  QLineEdit* value(int line) const { return values_[static_cast<std::size_t>(line)]; }
  QRadioButton* orButton() const { return or_; }
  QPushButton* okButton() const { return ok_; }
  /// The conditions the dialog's lines make for a field.
  discovery::FilterConditions Conditions(const std::string& fieldName) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  discovery::CustomFilterLine Line(int line) const;

  std::array<QComboBox*, 2> ops_{};
  std::array<QLineEdit*, 2> values_{};
  QRadioButton* or_;
  QPushButton* ok_;
};

}  // namespace lw::app::ui
