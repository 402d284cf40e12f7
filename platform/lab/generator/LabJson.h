#pragma once

#include <string>

#include "platform/lab/generator/LabModel.h"

namespace lw::labgen {

/// The lab's lab.json text, in the documented format, keys in the documented order.
std::string LabJsonText(const LabModel& lab);

}  // namespace lw::labgen
