/*
 * Turns machine text and IPv4 ranges from the command line into queue entries, and reports bad
 * input as usage errors.
 */
#include "app/cli/MachineNames.h"

#include <utility>

#include "app/cli/CliContext.h"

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

std::vector<std::string> WalkIpv4Range(std::string_view from, std::string_view to) {
  AddressRange range = WalkAddressRange(from, to);
  // The range walker reports problems as text rather than throwing; a non-empty error is rethrown
  // here.
  if (!range.error.empty()) throw UsageError(range.error);
  return std::move(range.addresses);
}

}  // namespace lw::app::cli
