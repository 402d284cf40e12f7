#pragma once

#include <QDateEdit>
#include <QDialog>

namespace lw::app::ui {

/// The date question of the Custom fetch and update: machines scanned before the date chosen.
/// OK answers the days from that date to today.
class FetchFromDateDialog : public QDialog {
  Q_OBJECT

 public:
  /// `update`: "Update with Scan Dates", else "Fetch with Scan Dates".
  FetchFromDateDialog(bool update, QDate today, QWidget* parent = nullptr);

  QDateEdit* date() const { return date_; }
  int Days() const;

 private:
  QDate today_;
  QDateEdit* date_;
};

}  // namespace lw::app::ui
