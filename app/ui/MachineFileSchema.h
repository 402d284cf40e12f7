#pragma once

#include <vector>

#include "tables/TableTypes.h"

// The machine table's fields as far as the window needs them until the machine tree lands
// (it replaces this file): enough to load, show, drop and save Machines.nml.
namespace lw::app::ui {

/// ID, ProviderName 60, DomainName 60, MachineName 60, DataContentFlag.
std::vector<tables::FieldDef> MachineDataFields();

inline constexpr const char* kDataContentFlagField = "DataContentFlag";
inline constexpr const char* kDefaultMachineFileName = "Machines.nml";

}  // namespace lw::app::ui
