/*
 * Turns a first and a last dotted IPv4 address into the list of every address between them, or
 * into an error text with no addresses.
 */
#include "app/queue/AddressRange.h"

#include "discovery/InetAddress.h"
#include "discovery/machines/MachineNameRules.h"

namespace lw::app {

AddressRange WalkAddressRange(std::string_view from, std::string_view to) {
  AddressRange range;
  const std::optional<std::uint32_t> first = discovery::ParseDottedAddress(from);
  const std::optional<std::uint32_t> last = discovery::ParseDottedAddress(to);
  if (!first || !last) {
    // When both addresses are invalid, the first one is named.
    range.error = "\"" + std::string(first ? to : from) + "\" is not an IPv4 address";
    return range;
  }
  if (*first > *last) {
    range.error = "The range " + std::string(from) + " to " + std::string(to) +
                  " is reversed: the first address comes after the last";
    return range;
  }
  if (*last - *first >= kMaxRangeAddresses) {
    range.error = "The range " + std::string(from) + " to " + std::string(to) +
                  " holds more than " + std::to_string(kMaxRangeAddresses) + " addresses";
    return range;
  }
  range.addresses.reserve(*last - *first + 1);
  for (std::uint64_t address = *first; address <= *last; ++address)
    range.addresses.push_back(discovery::FormatInetAddress(static_cast<std::uint32_t>(address)));
  return range;
}

}  // namespace lw::app
