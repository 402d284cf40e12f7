/*
 * Builds test records holding only provider, domain, machine name and flags (kContentScanned
 * unless given), and appends them under the table's guard, returning the new record's ID.
 */
#pragma once

#include <cstdint>
#include <string>

#include "discovery/machines/MachineTable.h"

// Small machine records for the discovery tests.
namespace lw::discovery::test {

inline MachineRecord Machine(std::string provider, std::string domain, std::string machine,
                             std::uint32_t flags = kContentScanned) {
  MachineRecord record;
  record.provider = std::move(provider);
  record.domain = std::move(domain);
  record.machine = std::move(machine);
  record.flags = flags;
  return record;
}

inline std::int32_t Add(MachineTable& table, const MachineRecord& record) {
  const auto guard = table.Guard();
  return table.Append(record);
}

}  // namespace lw::discovery::test
