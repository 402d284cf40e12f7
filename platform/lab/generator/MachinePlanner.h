#pragma once

#include <string>

#include "platform/lab/generator/LabModel.h"
#include "platform/lab/generator/Rng.h"

namespace lw::labgen {

/// The machine's hardware, network behaviour, services, WMI, transports, installed
/// applications and setup facts, fitting its OS and role. Name, domain, OS, role and `ping`
/// are set before.
void PlanMachineDetails(Machine& machine, Rng& rng, double meanRttMs);

/// RegisteredOwner and RegisteredOrganization, once the machine's people are known.
void PlanRegistration(Machine& machine, Rng& rng, const std::string& organization,
                      const std::string& ownerFullName);

/// "yyyymmdd" of a time in seconds since 1970.
std::string DateText(std::int64_t secondsSince1970);

}  // namespace lw::labgen
