#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "discovery/machines/MachineTable.h"
#include "discovery/tree/MachineTree.h"

namespace lw::discovery {

/// Why the machine of a record is red ("" when its file does not say).
using RedReasonOf = std::function<std::string(std::int32_t recordId)>;
/// The reasons the machine table holds.
RedReasonOf RedReasonsIn(const MachineTable& table);

/// The tree as text, one node a line in display order, two spaces of indent per level: a node's
/// caption, then ": " and its value when it has one (a detail row of a machine always
/// shows the colon; an installed application shows its name alone), and
/// " [red]" after a disconnected machine, " [red: why]" when `redReason` knows why.
std::string TreeAsText(const MachineTree& tree, const RedReasonOf& redReason = {});

/// "provider", "domain", "machine", "detail" or "installed-apps".
std::string_view NodeKindName(int image);

}  // namespace lw::discovery
