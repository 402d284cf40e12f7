#pragma once

#include <QComboBox>
#include <QLabel>
#include <QWidget>
#include <string>
#include <vector>

namespace lw::app::ui {

class TreePane;

/// The "&Filtering" tab: one pick row per visible field of the machine table. Picking a value
/// filters the tree on it, "[Custom...]" asks for one or two conditions, "[All]" drops the
/// field's conditions; "&Clear All Filters" drops them all. The tree is rebuilt when the tab is
/// left after a change, and the machines tab is then titled (and drawn blue) as filtered.
class FilterPage : public QWidget {
  Q_OBJECT

 public:
  FilterPage(TreePane& pane, QWidget* parent = nullptr);

  /// The pick row of a field (by its name), or null.
  QComboBox* pickRow(const std::string& fieldName) const;
  QLabel* captionOf(const std::string& fieldName) const;
  /// Picks a value for a field as the user does ("[Custom...]" opens the dialog).
  void Pick(const std::string& fieldName, const QString& value);
  void ClearAllFilters();
  bool rebuildPending() const { return rebuild_; }

 private:
  struct Row {
    std::string fieldName;
    QLabel* caption;
    QComboBox* values;
  };
  void Entered();
  void Left();
  void ShowConditions();

  TreePane& pane_;
  std::vector<Row> rows_;
  bool rebuild_ = false;
  bool inside_ = false;
};

}  // namespace lw::app::ui
