#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <array>
#include <functional>

#include "discovery/tree/TreeCommandAvailability.h"

class QToolBar;

namespace lw::app::ui {

/// The machine tree's commands as actions, one per command, with the menus that show them: the
/// "S&can Network", "Fe&tch" and "&Update" drop-downs, the tool buttons and the tree's pop-up
/// menu. A command is offered when someone handles it and the availability rules allow it.
class TreeActions : public QObject {
  Q_OBJECT

 public:
  explicit TreeActions(QWidget* owner);

  QAction* action(discovery::TreeCommand command) const {
    return actions_[static_cast<std::size_t>(command)];
  }
  /// Runs `handler` when the command is chosen; the command is offered from then on.
  void Handle(discovery::TreeCommand command, std::function<void()> handler);
  bool Handled(discovery::TreeCommand command) const {
    return handled_[static_cast<std::size_t>(command)];
  }
  /// Enables every command by the availability rules.
  void Update(const discovery::TreeCommandState& state);

  QMenu* scanMenu() const { return scan_; }
  QMenu* fetchMenu() const { return fetch_; }
  QMenu* updateMenu() const { return update_; }
  QMenu* namesToTextMenu() const { return namesToText_; }
  QMenu* popupMenu() const { return popup_; }
  /// The two tool bars of the machines tab: the drop-downs, then the tool buttons.
  void FillToolBars(QToolBar& dropDowns, QToolBar& buttons) const;

 private:
  std::array<QAction*, discovery::kTreeCommandCount> actions_{};
  std::array<bool, discovery::kTreeCommandCount> handled_{};
  QMenu* scan_;
  QMenu* fetch_;
  QMenu* update_;
  QMenu* namesToText_;
  QMenu* popup_;
};

}  // namespace lw::app::ui
