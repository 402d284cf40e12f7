#pragma once

#include <cstdint>
#include <string>

#include "app/cli/CliContext.h"

// lab generate: a new simulated network to run on.
namespace lw::app::cli {

struct LabGenerateOptions {
  int machines = 30;
  std::uint64_t seed = 1;
  std::string folder;
};

int GenerateLabCommand(CliContext& context, const LabGenerateOptions& options);

}  // namespace lw::app::cli
