#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The pure conversions from what a machine reports to the values a machine record stores.
namespace lw::discovery {

/// A processor's "~MHz" to the nearest quarter of a hundred as the tree shows it: 2793 -> 2800,
/// 2133 -> 2125, 1866 -> 1875 (the remainder below 14, 39, 64, 89 picks 0, 25, 50, 75; else 100).
std::int32_t RoundProcessorMHz(std::int32_t mhz);

struct ProcessorFacts {
  std::string identifier;  // "Identifier"
  std::string name;        // "ProcessorNameString"
  std::string vendor;      // "VendorIdentifier"
  std::int32_t mhz = 0;    // "~MHz"
};

/// "~MHz: <rounded> <name> (<vendor>), <identifier>" per processor, joined with ", "; the texts
/// trimmed.
std::string ProcessorText(const std::vector<ProcessorFacts>& processors);

/// WMI's TotalPhysicalMemory (bytes, as text) rounded up to whole mebibytes, in kilobytes; nullopt
/// when it is not a number, is 0 or does not fit.
std::optional<std::int32_t> KilobytesOfTotalPhysicalMemory(std::string_view bytes);

/// "CurrentBuildNumber" as a number; nullopt when it is 0 or not a number.
std::optional<std::int32_t> BuildNumberOfText(std::string_view text);

/// One line per application, each ending with CR LF.
std::string InstalledAppsText(const std::vector<std::string>& lines);

/// The names separated by commas; a name with a blank, a control character, a comma or a double
/// quote is put in double quotes, its own double quotes doubled.
std::string CommaText(const std::vector<std::string>& names);

/// `Vendor` trimmed, a blank when it is not empty, then `Name`.
std::string ProductNameText(std::string_view vendor, std::string_view name);

}  // namespace lw::discovery
