#pragma once

#include <string>
#include <string_view>

namespace lw::adminlib {
class MachineContext;
}

namespace lw::engine {

// A per-user destination (the user's desktop, start menu, profile ...) is a folder of one user of
// the machine: the one logged on, or the last one whose hive the worker mounted. Without such a
// user, or with a profile folder that is not there, no link may go there: writing it would create
// a profile that nobody uses.

/// Whether the special-folder name ("rsfDeskTop") stands for a folder of the machine's user, as
/// opposed to one of the machine ("rsfCommonDesktopDirectory", "rsfWindows").
bool IsPerUserDestination(std::string_view specialFolderName);

/// Why the destination of that name cannot be used on the machine, or "" when it can (always ""
/// for a machine-wide name).
std::string PerUserDestinationProblem(adminlib::MachineContext& machine,
                                      std::string_view specialFolderName,
                                      std::string_view destination);

}  // namespace lw::engine
