#include "discovery/ranges/AddressWalk.h"

#include <algorithm>
#include <unordered_set>

#include "discovery/InetAddress.h"
#include "discovery/WindowsSockets.h"
#include "discovery/machines/MachineNameRules.h"

namespace lw::discovery {
namespace {

// Index 0 is the first, highest octet: Octet(0x0A000001, 0) is 10 and Octet(0x0A000001, 3) is 1.
std::uint32_t Octet(std::uint32_t address, int index) {
  return (address >> (8 * (3 - index))) & 0xFF;
}

}  // namespace

std::string CheckAddressRange(std::string_view from, std::string_view to) {
  const auto first = ParseDottedAddress(from);
  if (!first) return "\"" + std::string(from) + "\" is not a valid IPv4 address";
  const auto last = ParseDottedAddress(to);
  if (!last) return "\"" + std::string(to) + "\" is not a valid IPv4 address";
  for (int index = 0; index < 4; ++index) {
    if (Octet(*first, index) > Octet(*last, index)) {
      return "The range " + std::string(from) + " to " + std::string(to) +
             " holds no address: octet " + std::to_string(index + 1) + " runs from " +
             std::to_string(Octet(*first, index)) + " down to " +
             std::to_string(Octet(*last, index));
    }
  }
  return {};
}

bool ForEachRangeAddress(std::string_view from, std::string_view to,
                         const std::function<bool(std::uint32_t)>& visit) {
  // A refused range visits nothing and still answers true, so it cannot be told apart from a walk
  // that was not stopped.
  if (!CheckAddressRange(from, to).empty()) return true;
  // Both texts parsed in the check above, so dereferencing here always finds a value.
  const std::uint32_t first = *ParseDottedAddress(from);
  const std::uint32_t last = *ParseDottedAddress(to);
  // Each bound is at most 255, so the uint32 counters reach 256 at most and never wrap, and the
  // shifted octets fit in 32 bits.
  for (std::uint32_t a = Octet(first, 0); a <= Octet(last, 0); ++a)
    for (std::uint32_t b = Octet(first, 1); b <= Octet(last, 1); ++b)
      for (std::uint32_t c = Octet(first, 2); c <= Octet(last, 2); ++c)
        for (std::uint32_t d = Octet(first, 3); d <= Octet(last, 3); ++d)
          if (!visit((a << 24) | (b << 16) | (c << 8) | d)) return false;
  return true;
}

std::vector<std::uint32_t> OctetWalk(std::string_view from, std::string_view to) {
  std::vector<std::uint32_t> addresses;
  ForEachRangeAddress(from, to, [&](std::uint32_t address) {
    addresses.push_back(address);
    return true;
  });
  return addresses;
}

std::string AddIgnoredAddress(std::vector<std::string>& ignored, std::string_view address) {
  if (!ParseDottedAddress(address))
    return "\"" + std::string(address) + "\" is not a valid IPv4 address";
  if (std::find(ignored.begin(), ignored.end(), address) != ignored.end())
    return std::string(kDuplicateIgnoredAddressText);
  ignored.emplace_back(address);
  return {};
}

std::string MachineNameFromHostName(std::string_view hostName) {
  // With no dot, find answers npos and the whole name is kept; only ASCII letters are upper-cased,
  // so "host-a.example.org" becomes "HOST-A".
  std::string name(hostName.substr(0, hostName.find('.')));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

AddressWalkResult FindMachinesInRange(platform::Platform& platform, std::string_view from,
                                      std::string_view to, const std::vector<std::string>& ignored,
                                      std::stop_token stop,
                                      const std::function<void(std::string_view)>& onAddress) {
  AddressWalkResult result;
  result.error = CheckAddressRange(from, to);
  if (!result.error.empty()) return result;
  WindowsSocketsSession sockets(platform);
  if (!sockets.started() || !platform.resolver) {
    result.error = "Unable to perform WSAStartup";
    return result;
  }
  result.ok = true;
  // An ignored entry skips an address only when it equals the text FormatInetAddress gives for it.
  const std::unordered_set<std::string> skip(ignored.begin(), ignored.end());
  std::unordered_set<std::string> names;
  result.stopped = !ForEachRangeAddress(from, to, [&](std::uint32_t address) {
    // Checked before each address, so a stop request ends the walk before the next lookup starts.
    if (stop.stop_requested()) return false;
    const std::string text = FormatInetAddress(address);
    if (skip.contains(text)) return true;
    if (onAddress) onAddress(text);
    // Counts only addresses actually looked up; skipped ones are not counted.
    ++result.addressesLookedUp;
    std::string hostName;
    // An address with no reverse name is passed over without being reported.
    if (platform.resolver->AddressToName(address, &hostName) != platform::kErrorSuccess)
      return true;
    const CheckedMachineName checked = CheckMachineName(MachineNameFromHostName(hostName));
    if (!checked.ok())
      result.refused.push_back(text + " (" + hostName + "): " + checked.error);
    else if (names.insert(checked.name).second)
      result.found.push_back({text, checked.name});
    return true;
  });
  return result;
}

}  // namespace lw::discovery
