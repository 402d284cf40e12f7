#pragma once

namespace lw::app::ui {

class TreePane;

/// The commands that start a loader thread from the tree: "&Scan Whole Network", "Scan
/// Selected", the three Update and the three Fetch commands.
void ConnectTreeScanCommands(TreePane& pane);

}  // namespace lw::app::ui
