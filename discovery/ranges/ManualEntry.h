#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/machines/MachineTable.h"
#include "discovery/ranges/AddressWalk.h"

// Machines typed in by hand or found behind an address range for review: they join the table as
// disconnected (red) machines until a scan reaches them.
namespace lw::discovery {

/// A letter typed into the names box: a to z become upper case, anything else stays.
char TypedNameCharacter(char typed);

/// "OK" of the Add Machine(s) dialog: names, provider and domain all non-empty.
bool ManualEntryComplete(std::string_view names, std::string_view provider,
                         std::string_view domain);

struct ManualEntryCheck {
  /// The trimmed names of the non-blank lines, in order, when every one may be added.
  std::vector<std::string> names;
  /// The message that keeps the dialog open ("Machine %s/%s already exists." or why a name is
  /// not valid) and the caption it is shown under; empty when the names may be added.
  std::string message;
  std::string caption;
  bool ok() const { return message.empty(); }
};

inline constexpr std::string_view kDuplicateMachineCaption = "Duplicate Machine Name";

/// Checks the names box (one name per line): each non-blank line must be a valid machine name
/// and must not exist yet with exactly this provider, domain and name (case-sensitive). The
/// caller holds the table's lock.
ManualEntryCheck CheckManualEntry(const MachineTable& table, std::string_view provider,
                                  std::string_view domain, std::string_view namesText);

/// Appends one disconnected, manually entered machine (DataContentFlag 0x80001, no details, no
/// scan date, LastUpdateDateTime `now`) and answers its ID. The caller holds the table's lock.
std::int32_t AppendManualMachine(MachineTable& table, std::string_view provider,
                                 std::string_view domain, std::string_view machine, double now);

/// OK of the Add Machines via IP-Range dialog: appends each found machine that the table does
/// not hold yet with this provider, domain and name (case-sensitive). Answers the new IDs; the
/// caller rebuilds the tree.
std::vector<std::int32_t> AppendFoundMachines(MachineTable& table, std::string_view provider,
                                              std::string_view domain,
                                              const std::vector<FoundMachine>& found, double now);

}  // namespace lw::discovery
