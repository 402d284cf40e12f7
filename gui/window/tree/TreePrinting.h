#pragma once

#include "app/results/GridExport.h"
#include "discovery/tree/MachineTree.h"

namespace lw::app::ui {

class TreePane;

/// The tree as a printed table: every node in display order, its caption indented by its level,
/// and its value.
GridText TreeAsGrid(const discovery::MachineTree& tree);

/// "&Print..." and "Pre&view...": prints every node of the tree, or shows its preview, without
/// opening or closing any node of the window's tree.
void PrintTree(TreePane& pane, bool preview);

}  // namespace lw::app::ui
