#pragma once

#include <memory>

#include "app/cli/CliContext.h"
#include "platform/Platform.h"

namespace lw::app::cli {

/// The platform over the lab the options name (--lab, else LINKWRIGHT_LAB). Throws UsageError
/// when the lab does not load or none is given.
std::shared_ptr<platform::Platform> OpenLabPlatform(const CliContext& context);

}  // namespace lw::app::cli
