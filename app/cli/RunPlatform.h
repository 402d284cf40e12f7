#pragma once

#include <memory>

#include "app/cli/CliContext.h"
#include "platform/Platform.h"

namespace lw::app::cli {

/// The platform the options choose (--network, --lab, else LINKWRIGHT_LAB): a lab, or the SMB
/// backend with the default logon. Throws UsageError, before any machine is touched, when the
/// lab does not load, none is given, or the SMB backend has no logon.
std::shared_ptr<platform::Platform> OpenRunPlatform(const CliContext& context);

}  // namespace lw::app::cli
