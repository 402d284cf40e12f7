#pragma once

#include "tools/labgen/LabModel.h"
#include "tools/labgen/LabSettings.h"

namespace lw::labgen {

/// Decides the whole lab: domains and accounts, machines with their OS, role, network
/// behaviour, users and profiles. Deterministic in its settings.
LabModel PlanLab(const LabSettings& settings);

}  // namespace lw::labgen
