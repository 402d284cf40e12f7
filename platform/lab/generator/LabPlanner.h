#pragma once

#include "platform/lab/generator/LabModel.h"
#include "platform/lab/generator/LabSettings.h"

namespace lw::labgen {

/// Decides the whole lab: domains and accounts, machines with their OS, role, network
/// behaviour, users and profiles. Deterministic in its settings.
LabModel PlanLab(const LabSettings& settings);

}  // namespace lw::labgen
