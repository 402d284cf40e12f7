/*
 * Runs the lab generator with the machine count and seed from the options, then prints a one-line
 * summary.
 */
#include "app/cli/LabCommand.h"

#include <exception>
#include <ostream>

#include "platform/lab/generator/LabGenerator.h"

namespace lw::app::cli {

int GenerateLabCommand(CliContext& context, const LabGenerateOptions& options) {
  labgen::LabSettings settings;
  settings.machines = options.machines;
  settings.seed = options.seed;
  // Any generator failure becomes a usage error naming the folder, and no summary is printed.
  try {
    labgen::GenerateLab(settings, options.folder);
  } catch (const std::exception& error) {
    throw UsageError(options.folder + ": " + error.what());
  }
  context.out << "Generated a lab of " << options.machines << " machines (seed " << options.seed
              << ") in " << options.folder << '\n';
  return kExitSuccess;
}

}  // namespace lw::app::cli
