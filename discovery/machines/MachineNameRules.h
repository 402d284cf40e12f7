#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Machine names end up in \\NAME\C$ paths, so every name is trimmed and checked before it is
// stored or used: the machine file's loader, the scans and the manual entry all call this.
namespace lw::discovery {

/// A NetBIOS computer name has at most 15 characters.
inline constexpr std::size_t kMaxNetBiosNameLength = 15;

/// Four decimal octets of one to three digits, each 0 to 255 ("10.0.0.1"); nothing else.
std::optional<std::uint32_t> ParseDottedAddress(std::string_view text);

/// Blanks (spaces, tabs, line ends) cut from both ends.
std::string_view TrimBlanks(std::string_view text);

struct CheckedMachineName {
  std::string name;   // trimmed; empty when refused
  std::string error;  // why the name is refused; empty when accepted
  bool ok() const { return error.empty(); }
};

/// Trims `text` and checks it: a dotted IPv4 address is kept as it is (digits and dots that are
/// not one are refused); any other name must be
/// non-empty, at most 15 characters, without blanks, control characters or any of \ / : * ? " < >
/// |. The error names the text and the problem.
CheckedMachineName CheckMachineName(std::string_view text);

/// "Left out N name(s) that are not machine names: first; second; ..." (the first few), or "" for
/// none: what a scan or address walk did not add to the tree, told instead of dropped.
std::string LeftOutNamesText(const std::vector<std::string>& refusedNames);

}  // namespace lw::discovery
