/*
 * Turns the global options into the platform a run uses. A NetworkChoice is filled from the
 * network, lab, config and program folder options, converted to platform options and used to
 * create the platform. Each failure on the way, from an unknown network name to a backend that
 * does not start, comes back as a UsageError.
 */
#include "app/cli/RunPlatform.h"

#include <exception>
#include <string>

#include "app/settings/NetworkChoice.h"
#include "app/settings/ProgramFolder.h"

namespace lw::app::cli {

std::shared_ptr<platform::Platform> OpenRunPlatform(const CliContext& context) {
  NetworkChoice choice;
  if (!context.global.network.empty()) {
    choice.kind = ParseNetworkKind(context.global.network);
    if (!choice.kind)
      throw UsageError("--network " + context.global.network + ": unknown network (lab or smb)");
  }
  choice.labFolder = context.global.labFolder;
  choice.configFolder = context.global.configFolder;
  choice.programFolder = ResolveProgramFolder(context.global.programFolder, context.commandLine);
  choice.commandLine = context.commandLine;
  platform::PlatformOptions options;
  try {
    options = PlatformOptionsFor(choice);
  } catch (const NetworkChoiceError& error) {
    throw UsageError(error.what());
  }
  std::shared_ptr<platform::Platform> platform;
  try {
    platform = platform::CreatePlatform(options);
  } catch (const std::exception& error) {
    // The message names the SMB backend or the lab, depending on which one the options selected.
    throw UsageError(
        std::string(options.smb ? "the SMB backend does not start: " : "the lab does not load: ") +
        error.what());
  }
  // A platform created without a registry has nothing to run on, so it is refused here rather than
  // later in the run.
  if (!platform->registry)
    throw UsageError("no lab to run on: give --lab DIR or set LINKWRIGHT_LAB (or --network smb)");
  return platform;
}

}  // namespace lw::app::cli
