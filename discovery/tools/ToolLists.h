#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/machines/MachineTable.h"

// What the machine tools list of the machine table. The caller holds the table's lock.
namespace lw::discovery {

/// The disconnected (red) machines, ordered by provider, domain and machine name.
std::vector<std::int32_t> DisconnectedMachineIds(const MachineTable& table);

/// The machines a fetch wrote: LastUpdateDateTime not before `since`, ordered by provider,
/// domain and machine name.
std::vector<std::int32_t> FetchedMachineIds(const MachineTable& table, double since);

/// The provider and domain boxes of the scan and add dialogs.
struct ProviderDomainChoice {
  /// The distinct non-empty names of the table, ignoring case, in table order.
  std::vector<std::string> providers;
  std::vector<std::string> domains;
  /// The starting texts: those of the current record; an empty provider becomes the default
  /// provider, which then joins the list.
  std::string provider;
  std::string domain;
};
ProviderDomainChoice ProviderDomainChoices(const MachineTable& table,
                                           std::optional<std::int32_t> current,
                                           std::string_view defaultProvider);

/// The machine names of the records, in the given order, one per line (CR LF after each).
std::string MachineNamesText(const MachineTable& table, const std::vector<std::int32_t>& ids);

/// The age limit a date answers: whole days from `chosen` to `today` (date-time values).
int DaysBefore(double chosen, double today);

}  // namespace lw::discovery
