#pragma once

#include <string>

#include "discovery/tree/MachineTree.h"

namespace lw::discovery {

/// The tree as text, one node a line in display order, two spaces of indent per level: a node's
/// caption, then ": " and its value when it has one (a detail row of a machine always
/// shows the colon; an installed application shows its name alone), and
/// " [red]" after a disconnected machine.
std::string TreeAsText(const MachineTree& tree);

/// "provider", "domain", "machine", "detail" or "installed-apps".
std::string_view NodeKindName(int image);

}  // namespace lw::discovery
