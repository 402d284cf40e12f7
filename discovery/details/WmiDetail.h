#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace lw::discovery {

/// What a WMI detail holds when it could not be read.
inline constexpr std::string_view kWmiItemNotAvailable = "<Item not available>";
inline constexpr std::string_view kWmiNotAvailable = "<WMI not available>";
/// "<WMI " + WMI's message + ">": the connection failed with an error of WMI's own.
std::string WmiErrorText(std::string_view message);

/// Runs `query` on `machine` (backslashes allowed) with its own connection and reads the
/// properties of the first row into `values`, in order. On any failure `values` is empty and the
/// answer is the detail's text for it, also recorded in the library's last-error record: a row
/// missing or lacking a property gives "<Item not available>", a failed connection "<WMI ...>" or
/// "<WMI not available>". An empty answer means success.
std::string ReadWmiRow(platform::Platform& p, std::string_view machine, std::string_view query,
                       std::initializer_list<std::string_view> properties,
                       std::vector<std::string>& values);

/// One property of the first row, or the failure text.
std::string ReadWmiProperty(platform::Platform& p, std::string_view machine, std::string_view query,
                            std::string_view property);

}  // namespace lw::discovery
