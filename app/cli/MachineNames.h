#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/queue/AddressRange.h"
#include "app/queue/MachineQueueRules.h"

namespace lw::app::cli {

struct QueuedMachine {
  std::string domain;
  std::string machine;
  bool operator==(const QueuedMachine&) const = default;
};

/// "DOMAIN\MACHINE" splits at the first backslash; a bare name or address takes
/// `defaultDomain`, or kDefaultDomain when that is empty. Throws UsageError for an empty name or
/// domain.
QueuedMachine ParseMachineArgument(std::string_view text, std::string_view defaultDomain);

/// Every address from `from` to `to` inclusive, counting up with the last octet fastest.
/// Throws UsageError for an address that is not valid, `from` after `to`, or a range longer
/// than kMaxRangeAddresses.
std::vector<std::string> WalkIpv4Range(std::string_view from, std::string_view to);

}  // namespace lw::app::cli
