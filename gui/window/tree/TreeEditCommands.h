#pragma once

namespace lw::app::ui {

class TreePane;

/// Rename, Delete, Add Description, Ignore Dead Machines, Clear, Expand All and Collapse All:
/// the tree's commands that edit the table or the view, on the window's thread.
void ConnectTreeEditCommands(TreePane& pane);

}  // namespace lw::app::ui
