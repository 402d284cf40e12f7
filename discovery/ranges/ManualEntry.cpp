/*
 * Supports the manual entry dialog and the adding of found machines. Typed names, one per line,
 * are checked and compared with the table's existing (provider, domain, machine) triples, then
 * appended as manual-entry records. CheckManualEntry stops at the first problem and then returns
 * no names, so either every line is accepted or none is added. AppendFoundMachines instead skips
 * duplicates without a message.
 */
#include "discovery/ranges/ManualEntry.h"

#include <algorithm>
#include <unordered_set>

#include "discovery/machines/MachineNameRules.h"
#include "discovery/tree/InstalledApps.h"

namespace lw::discovery {
namespace {

std::string Key(std::string_view provider, std::string_view domain, std::string_view machine) {
  std::string key(provider);
  // A newline is the separator, so provider "ab" with domain "c" and provider "a" with domain "bc"
  // give different keys.
  key.append(1, '\n').append(domain).append(1, '\n').append(machine);
  return key;
}

/// (provider, domain, machine) of every record, compared exactly.
std::unordered_set<std::string> ExistingMachines(const MachineTable& table) {
  std::unordered_set<std::string> keys;
  for (std::size_t row = 0; row < table.Count(); ++row) {
    keys.insert(Key(table.TextAt(row, kFieldProviderName), table.TextAt(row, kFieldDomainName),
                    table.TextAt(row, kFieldMachineName)));
  }
  return keys;
}

}  // namespace

char TypedNameCharacter(char typed) {
  // Only ASCII a to z are upper-cased; every other byte is returned as typed.
  return (typed >= 'a' && typed <= 'z') ? static_cast<char>(typed - 'a' + 'A') : typed;
}

bool ManualEntryComplete(std::string_view names, std::string_view provider,
                         std::string_view domain) {
  // Blank lines name no machine: OK would add nothing and say nothing.
  const std::vector<std::string> lines = SplitLines(names);
  const bool anyName = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return !TrimBlanks(line).empty();
  });
  return anyName && !provider.empty() && !domain.empty();
}

ManualEntryCheck CheckManualEntry(const MachineTable& table, std::string_view provider,
                                  std::string_view domain, std::string_view namesText) {
  ManualEntryCheck check;
  const std::unordered_set<std::string> existing = ExistingMachines(table);
  for (const std::string& line : SplitLines(namesText)) {
    // Blank lines are skipped rather than refused, so a trailing empty line does not block the
    // entry.
    if (TrimBlanks(line).empty()) continue;
    const CheckedMachineName checked = CheckMachineName(line);
    if (!checked.ok()) {
      check.message = checked.error;
      check.caption = "Add Machine(s)";
      break;
    }
    // Keys are compared exactly, using the trimmed name; only rows already in the table count, so
    // the same name on two lines is accepted twice.
    if (existing.contains(Key(provider, domain, checked.name))) {
      check.message = "Machine " + std::string(domain) + "/" + checked.name + " already exists.";
      check.caption = kDuplicateMachineCaption;
      break;
    }
    check.names.push_back(checked.name);
  }
  // On a refusal, any names collected before it are dropped as well.
  if (!check.ok()) check.names.clear();
  return check;
}

std::int32_t AppendManualMachine(MachineTable& table, std::string_view provider,
                                 std::string_view domain, std::string_view machine, double now) {
  MachineRecord record;
  record.flags = kContentManualEntry;
  record.provider = provider;
  record.domain = domain;
  record.machine = machine;
  // Only the last update time is set, so scanDate stays nullopt until a scan fills it.
  record.lastUpdateDateTime = now;
  return table.Append(record);
}

std::vector<std::int32_t> AppendFoundMachines(MachineTable& table, std::string_view provider,
                                              std::string_view domain,
                                              const std::vector<FoundMachine>& found, double now) {
  std::vector<std::int32_t> ids;
  std::unordered_set<std::string> existing = ExistingMachines(table);
  for (const FoundMachine& machine : found) {
    // Each key is added to `existing` as its record is appended, so a name found twice in `found`
    // is appended once.
    if (existing.insert(Key(provider, domain, machine.machine)).second)
      ids.push_back(AppendManualMachine(table, provider, domain, machine.machine, now));
  }
  return ids;
}

}  // namespace lw::discovery
