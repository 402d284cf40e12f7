#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace lw::app::ui {

/// The line over a grid that the run summary narrows: "Showing only: <outcome> (shown of all) —
/// Show all". Hidden while the grid shows everything, so a narrowed grid never passes for the
/// whole one.
class FilterBar : public QWidget {
  Q_OBJECT

 public:
  explicit FilterBar(QWidget* parent = nullptr);

  /// Shows the bar for `outcome`, with the rows shown and held and what else follows the
  /// narrowing (`note`); an empty outcome hides it.
  void Show(const QString& outcome, int shown, int total, const QString& note = {});
  void Hide();
  QString text() const { return label_->text(); }
  QPushButton* showAllButton() const { return showAll_; }

 signals:
  void showAllClicked();

 private:
  QLabel* label_;
  QPushButton* showAll_;
};

}  // namespace lw::app::ui
