/*
 * Gives the word each machine state is printed as.
 */
#include "app/cli/MachineOutcome.h"

namespace lw::app::cli {

std::string_view MachineStateWord(MachineState state) {
  switch (state) {
    case MachineState::Waiting:
      return "not started";
    case MachineState::Running:
      return "running";
    case MachineState::Succeeded:
      return "succeeded";
    case MachineState::Failed:
      return "failed";
    case MachineState::Abandoned:
      return "abandoned";
  }
  // A value outside the listed states yields an empty word.
  return {};
}

}  // namespace lw::app::cli
