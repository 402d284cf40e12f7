#include "gui/window/tree/TreePrinting.h"

#include "gui/widgets/GridPrinting.h"
#include "gui/window/TreePane.h"

namespace lw::app::ui {

GridText TreeAsGrid(const discovery::MachineTree& tree) {
  GridText grid;
  grid.headers = {"Caption", "Value"};
  for (const discovery::NodeId id : tree.InDisplayOrder()) {
    const discovery::TreeNode& node = tree.Node(id);
    std::string caption;
    // No-break spaces, which a printed table keeps.
    for (int level = tree.Level(id); level > 0; --level)
      caption += "\u00a0\u00a0\u00a0\u00a0";
    grid.rows.push_back({caption + node.caption, node.value});
  }
  return grid;
}

void PrintTree(TreePane& pane, bool preview) {
  // The printed tree is the whole tree, expanded; the window's tree keeps what the user opened.
  widgets::PrintGridsWithDialog(&pane, {{std::string(), TreeAsGrid(pane.tree())}},
                                QStringLiteral("Network computers"), preview);
}

}  // namespace lw::app::ui
