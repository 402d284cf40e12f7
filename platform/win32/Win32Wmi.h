#pragma once

#include "platform/api/Wmi.h"

namespace lw::platform::win32 {

/// WMI through COM: a locator connects to the machine's root\cimv2 with the caller's own
/// credentials, runs the query and reads every property of the first row as text.
class Win32Wmi : public Wmi {
 public:
  WmiResult QueryFirst(std::string_view machine, std::string_view query) override;
};

}  // namespace lw::platform::win32
