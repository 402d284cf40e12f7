#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/shortcuts/ShellLinkVkt.h"

namespace lw::app {

enum class MachineState {
  Waiting,  // not started (the run was cancelled before its turn)
  Running,
  Succeeded,  // finished without a failed-computer row
  Failed,     // finished with at least one failed-computer row
  Abandoned,  // left to finish alone by a hard cancel, without a failure reported before
};

std::string_view MachineStateWord(MachineState state);

/// What a run learnt about one queued machine.
struct MachineOutcome {
  std::string provider;
  std::string domain;
  std::string machine;
  MachineState state = MachineState::Waiting;
  /// The line shown for the machine: its multi-tasking text, else its last failure reason, else
  /// its last live text.
  std::string text;
  std::string lastLiveText;
  std::string multiTaskingText;
  std::vector<std::string> failReasons;
  std::vector<std::pair<std::string, std::string>> statusRows;  // status, description
  std::vector<std::pair<std::string, std::string>> variables;   // variable, value
  /// What a create or remove did to the link (in a dry run: would do), and the link's path.
  engine::LinkEffect effect = engine::LinkEffect::None;
  std::string linkPath;
};

/// "changed" (written or deleted), "unchanged", "absent", or "" when the action never got to
/// the link (a fetch, or a machine that failed before).
std::string_view ChangeWord(engine::LinkEffect effect);
/// As ChangeWord, but a dry run's change is "would change": nothing was written.
std::string_view ChangeLabel(engine::LinkEffect effect, bool dryRun);

/// The line shown for the link: "changed: wrote \\PC\C$\...\Notepad.lnk", "would delete
/// ...", "unchanged: ... is already identical", "absent: ... does not exist".
std::string ChangeText(engine::LinkEffect effect, std::string_view path, bool dryRun);

}  // namespace lw::app
