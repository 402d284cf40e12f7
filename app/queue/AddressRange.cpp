#include "app/queue/AddressRange.h"

#include <charconv>

namespace lw::app {

std::optional<std::uint32_t> ParseIpv4Address(std::string_view text) {
  std::uint32_t address = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
      ++digits;
    if (digits == 0 || digits > 3) return std::nullopt;
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + digits, value);
    if (value > 255) return std::nullopt;
    address = (address << 8) | value;
    text.remove_prefix(digits);
  }
  if (!text.empty()) return std::nullopt;
  return address;
}

std::string FormatIpv4Address(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

AddressRange WalkAddressRange(std::string_view from, std::string_view to) {
  AddressRange range;
  const std::optional<std::uint32_t> first = ParseIpv4Address(from);
  const std::optional<std::uint32_t> last = ParseIpv4Address(to);
  if (!first || !last) {
    range.error = "\"" + std::string(first ? to : from) + "\" is not an IPv4 address";
    return range;
  }
  if (*first > *last) return range;
  if (*last - *first >= kMaxRangeAddresses) {
    range.error = "The range " + std::string(from) + " to " + std::string(to) +
                  " holds more than " + std::to_string(kMaxRangeAddresses) + " addresses";
    return range;
  }
  range.addresses.reserve(*last - *first + 1);
  for (std::uint64_t address = *first; address <= *last; ++address)
    range.addresses.push_back(FormatIpv4Address(static_cast<std::uint32_t>(address)));
  return range;
}

}  // namespace lw::app
