#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/cli/CliContext.h"
#include "app/cli/MachineNames.h"
#include "app/cli/SettingOverrides.h"

// create | remove | fetch | reapply: one action over a machine queue on the lab.
namespace lw::app::cli {

struct ActionOptions {
  /// CREATESHORTCUT, REMOVESHORTCUT or FETCHVARIABLES; empty for a re-apply (the list decides).
  std::string keyword;
  // The queue: any mix of these, in this order.
  std::string queueFile;              // a saved machine queue (.mdf)
  std::vector<std::string> machines;  // DOMAIN\MACHINE, or a name or address in `domain`
  std::string domain{kDefaultDomain};
  bool allLabMachines = false;
  std::string reapplyFile;  // a failed computers list (.fcl): the whole queue
  // The definition of a create or remove.
  std::string kind = "normal";
  std::string definition;
  SettingOverrides overrides;
  std::string resultsFile;  // .sti, .csv or .json
  /// Empty: a new failed-<action>-<time>[-N].fcl here, written only when some machine failed or
  /// was not processed (and never in a dry run).
  std::string failedFile;
  /// Every step up to the action, which reports the link it would write or delete and changes
  /// nothing.
  bool dryRun = false;
  /// Every worker pings its own machine instead of taking the answer of the queue's bulk echo.
  bool noQueueEcho = false;
};

int RunAction(CliContext& context, const ActionOptions& options);

/// True once a run ended while a worker abandoned by a hard cancel was still in a call: the
/// runner did not wait for it, and the process should end at once (std::_Exit after flushing)
/// rather than run destructors under it.
bool WorkersLeftRunning();

}  // namespace lw::app::cli
