#pragma once

class QWidget;

namespace lw::app::ui {

class MainWindow;

/// Gives the main window's commands and controls their long hints (status tips): the message
/// pane shows the hint of whatever the mouse is over, a menu item included.
void SetControlHints(MainWindow& window);

}  // namespace lw::app::ui
