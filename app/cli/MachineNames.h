#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw::app::cli {

/// The provider of every queue row the runner makes.
inline constexpr std::string_view kWindowsNetworkProvider = "Microsoft Windows Network";
/// The domain of a machine given without one, as the address-range dialog uses.
inline constexpr std::string_view kDefaultDomain = "DOMAIN";

struct QueuedMachine {
  std::string domain;
  std::string machine;
  bool operator==(const QueuedMachine&) const = default;
};

/// "DOMAIN\MACHINE" splits at the first backslash; a bare name or address takes
/// `defaultDomain`, or kDefaultDomain when that is empty. Throws UsageError for an empty name or
/// domain.
QueuedMachine ParseMachineArgument(std::string_view text, std::string_view defaultDomain);

/// A dotted IPv4 address of four parts of one to three digits, each at most 255.
std::optional<std::uint32_t> ParseIpv4Address(std::string_view text);
std::string FormatIpv4Address(std::uint32_t address);

/// A queue of a whole class B network is plenty; a longer walk is surely a typing error.
inline constexpr std::uint32_t kMaxRangeAddresses = 65536;

/// Every address from `from` to `to` inclusive, counting up with the last octet fastest; empty
/// when `from` is after `to`. Throws UsageError for an address that is not valid or a range
/// longer than kMaxRangeAddresses.
std::vector<std::string> WalkIpv4Range(std::string_view from, std::string_view to);

}  // namespace lw::app::cli
