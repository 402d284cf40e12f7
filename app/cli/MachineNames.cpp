#include "app/cli/MachineNames.h"

#include "app/cli/CliContext.h"
#include "discovery/InetAddress.h"
#include "discovery/machines/MachineNameRules.h"

namespace lw::app::cli {

QueuedMachine ParseMachineArgument(std::string_view text, std::string_view defaultDomain) {
  QueuedMachine queued;
  const std::size_t slash = text.find('\\');
  if (slash == std::string_view::npos) {
    queued.domain = defaultDomain.empty() ? kDefaultDomain : defaultDomain;
    queued.machine = text;
  } else {
    queued.domain = text.substr(0, slash);
    queued.machine = text.substr(slash + 1);
  }
  if (queued.machine.empty() || queued.domain.empty())
    throw UsageError("\"" + std::string(text) +
                     "\" is not a machine: give MACHINE or DOMAIN\\MACHINE");
  return queued;
}

std::optional<std::uint32_t> ParseIpv4Address(std::string_view text) {
  return discovery::ParseDottedAddress(text);
}

std::string FormatIpv4Address(std::uint32_t address) {
  return discovery::FormatInetAddress(address);
}

std::vector<std::string> WalkIpv4Range(std::string_view from, std::string_view to) {
  const std::optional<std::uint32_t> first = ParseIpv4Address(from);
  const std::optional<std::uint32_t> last = ParseIpv4Address(to);
  if (!first) throw UsageError("\"" + std::string(from) + "\" is not an IPv4 address");
  if (!last) throw UsageError("\"" + std::string(to) + "\" is not an IPv4 address");
  std::vector<std::string> addresses;
  if (*first > *last) return addresses;
  if (*last - *first >= kMaxRangeAddresses)
    throw UsageError("the range " + std::string(from) + " to " + std::string(to) +
                     " holds more than " + std::to_string(kMaxRangeAddresses) + " addresses");
  for (std::uint64_t address = *first; address <= *last; ++address)
    addresses.push_back(FormatIpv4Address(static_cast<std::uint32_t>(address)));
  return addresses;
}

}  // namespace lw::app::cli
