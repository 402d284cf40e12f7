#pragma once

#include <string>
#include <string_view>

#include "platform/api/WinError.h"

namespace lw::platform {

/// WMI scripting: run a WQL query on a machine and read one property of the first row.
class Wmi {
 public:
  virtual ~Wmi() = default;
  virtual WinError QueryFirst(std::string_view machine, std::string_view query,
                              std::string_view property, std::string* value) = 0;
};

}  // namespace lw::platform
