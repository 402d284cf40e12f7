#pragma once

#include <string>

namespace lw::app::ui::test {

/// Moves this process into a network namespace of its own with only the loopback interface up,
/// so its servers and requests can reach nothing else. Call first thing in main, before any
/// thread starts. False, with the reason, when the host does not allow it.
bool EnterPrivateNetwork(std::string* reason);

}  // namespace lw::app::ui::test
