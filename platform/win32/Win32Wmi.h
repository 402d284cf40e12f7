#pragma once

#include "platform/api/Wmi.h"

namespace lw::platform::win32 {

/// WMI through COM: a locator connects to the machine's root\cimv2 with the caller's own
/// credentials, runs the query and reads the property of the first row as text.
class Win32Wmi : public Wmi {
 public:
  WinError QueryFirst(std::string_view machine, std::string_view query, std::string_view property,
                      std::string* value) override;
};

}  // namespace lw::platform::win32
