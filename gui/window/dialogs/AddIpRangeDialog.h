#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "tables/Table.h"

namespace lw::app::ui {

/// "Add IP's Address Range to Queue": appends one queue row per address of a range. The range
/// is checked before anything changes, so a refused range never empties the queue.
class AddIpRangeDialog : public QDialog {
  Q_OBJECT

 public:
  AddIpRangeDialog(tables::Table& queue, QWidget* parent = nullptr);

  QLineEdit* ipFrom() const { return from_; }
  QLineEdit* ipTo() const { return to_; }
  QLineEdit* domain() const { return domain_; }
  QCheckBox* emptyQueue() const { return empty_; }
  QPushButton* addButton() const { return add_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddRange();

  tables::Table& queue_;
  QLineEdit* from_;
  QLineEdit* to_;
  QLineEdit* domain_;
  QCheckBox* empty_;
  QPushButton* add_;
};

}  // namespace lw::app::ui
