#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Walks of IPv4 address ranges into the machine queue, shared by the window and the runner.
namespace lw::app {

/// A queue of a whole class B network is plenty; a longer walk is surely a typing error.
inline constexpr std::uint32_t kMaxRangeAddresses = 65536;

struct AddressRange {
  /// Every address from the first to the last inclusive, the last octet fastest.
  std::vector<std::string> addresses;
  /// Why the range was refused (an address that is not valid, the first after the last, more
  /// than kMaxRangeAddresses addresses); empty when it was not.
  std::string error;
};

AddressRange WalkAddressRange(std::string_view from, std::string_view to);

}  // namespace lw::app
