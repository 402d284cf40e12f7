/*
 * Turns machine states and link effects into the words and lines shown for a machine and recorded
 * in the run tables. ChangeLabel builds on ChangeWord, and ChangeText phrases the same effect as a
 * whole line that includes the link's path.
 */
#include "app/run/MachineOutcome.h"

#include <string>

namespace lw::app {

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
  // A value outside the enumerators gives "".
  return {};
}

std::string_view ChangeWord(engine::LinkEffect effect) {
  switch (effect) {
    case engine::LinkEffect::Written:
    // Writing and deleting both count as "changed".
    case engine::LinkEffect::Deleted:
      return "changed";
    case engine::LinkEffect::Unchanged:
      return "unchanged";
    case engine::LinkEffect::Absent:
      return "absent";
    case engine::LinkEffect::None:
      // None means the action never reached the link, so the word is "".
      break;
  }
  return {};
}

std::string_view ChangeLabel(engine::LinkEffect effect, bool dryRun) {
  const std::string_view word = ChangeWord(effect);
  // Only "changed" is rewritten in a dry run: Deleted with dryRun gives "would change", while
  // "unchanged" and "absent" stay as they are.
  return dryRun && word == "changed" ? "would change" : word;
}

std::string ChangeText(engine::LinkEffect effect, std::string_view path, bool dryRun) {
  const std::string where(path);
  switch (effect) {
    case engine::LinkEffect::Written:
      // For example, Written at \\PC\a.lnk in a dry run gives "would write \\PC\a.lnk".
      return (dryRun ? "would write " : "changed: wrote ") + where;
    case engine::LinkEffect::Deleted:
      return (dryRun ? "would delete " : "changed: deleted ") + where;
    case engine::LinkEffect::Unchanged:
      // Unchanged and Absent read the same with or without dryRun.
      return "unchanged: " + where + " is already identical";
    case engine::LinkEffect::Absent:
      return "absent: " + where + " does not exist";
    case engine::LinkEffect::None:
      break;
  }
  return {};
}

}  // namespace lw::app
