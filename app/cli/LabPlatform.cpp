/*
 * Opens the platform over the configured lab and config folders, and turns a load failure or a
 * missing lab into a usage error.
 */
#include "app/cli/LabPlatform.h"

#include <exception>
#include <string>

namespace lw::app::cli {

std::shared_ptr<platform::Platform> OpenLabPlatform(const CliContext& context) {
  std::shared_ptr<platform::Platform> platform;
  try {
    platform = platform::CreatePlatform(
        {context.global.labFolder, context.global.configFolder, context.commandLine, std::nullopt});
  } catch (const std::exception& error) {
    throw UsageError(std::string("the lab does not load: ") + error.what());
  }
  // A platform without a registry is taken as having no lab to run on.
  if (!platform->registry)
    throw UsageError("no lab to run on: give --lab DIR or set LINKWRIGHT_LAB");
  return platform;
}

}  // namespace lw::app::cli
