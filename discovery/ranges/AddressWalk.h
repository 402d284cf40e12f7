#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

// The octet-wise address walk of the IP-range scans: each octet runs on its own from its value in
// the first address to its value in the last, the first octet outermost. (The machine queue's
// range command counts linearly instead; that walk lives with the queue.)
namespace lw::discovery {

/// The range check done before anything is emptied or looked up: both texts dotted IPv4 addresses
/// (octets 0 to 255) and no octet of the first above the same octet of the last. Answers the
/// problem, or "" for a range that holds at least one address.
std::string CheckAddressRange(std::string_view from, std::string_view to);

/// Visits every address of the walk in order until `visit` answers false (then answers false).
/// A range CheckAddressRange refuses visits nothing.
bool ForEachRangeAddress(std::string_view from, std::string_view to,
                         const std::function<bool(std::uint32_t)>& visit);
/// Every address of the walk in order, for small ranges.
std::vector<std::uint32_t> OctetWalk(std::string_view from, std::string_view to);

/// The ignore list of the range scan dialog: `address` joins it when it is a valid address not
/// yet listed. Answers "" or the error ("Dulicate IP Addresses not allowed" for a repeat).
std::string AddIgnoredAddress(std::vector<std::string>& ignored, std::string_view address);

inline constexpr std::string_view kDuplicateIgnoredAddressText =
    "Dulicate IP Addresses not allowed";

/// The machine name a reverse lookup gives: the part before the first ".", upper-cased.
std::string MachineNameFromHostName(std::string_view hostName);

struct FoundMachine {
  std::string address;
  std::string machine;
};

struct AddressWalkResult {
  /// False when the range was refused or the sockets library did not start; `error` says why.
  bool ok = false;
  std::string error;
  /// One entry per machine name (the first address that gave it), in walk order. Names that are
  /// not valid machine names (a reverse name longer than 15 characters before its first dot, for
  /// one) are left out, and listed in `refused`: "<address>: <why>".
  std::vector<FoundMachine> found;
  std::vector<std::string> refused;
  std::uint32_t addressesLookedUp = 0;
  bool stopped = false;
};

/// Walks the range and looks each address up by reverse name lookup, skipping the addresses of
/// `ignored` (exact text) and telling `onAddress` each address before its lookup. Holds a start
/// of the sockets library for the walk. A stop request ends the walk before the next address.
AddressWalkResult FindMachinesInRange(platform::Platform& platform, std::string_view from,
                                      std::string_view to, const std::vector<std::string>& ignored,
                                      std::stop_token stop = {},
                                      const std::function<void(std::string_view)>& onAddress = {});

}  // namespace lw::discovery
