#pragma once

#include <QListWidget>
#include <QWidget>

namespace lw::app::ui {

class TreePane;

/// The "Options" tab: one check row per detail a scan can collect, with "&Check All" and
/// "&Uncheck All" in its pop-up menu. "Use WMI" is locked on while a detail only WMI can read
/// is checked. Every change is stored in the "Options" preference; the next scan uses it.
class OptionsPage : public QWidget {
  Q_OBJECT

 public:
  OptionsPage(TreePane& pane, QWidget* parent = nullptr);
  QListWidget* rows() const { return rows_; }
  /// Shows the pane's options (after they were set elsewhere).
  void ShowOptions();

 private:
  void Store();

  TreePane& pane_;
  QListWidget* rows_;
  bool showing_ = false;
};

}  // namespace lw::app::ui
