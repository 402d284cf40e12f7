#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/Table.h"

// What fills the machine queue and which queue commands are open; the window and the runner
// apply the same rules.
namespace lw::app {

/// The provider of every row added by address or recorded as failed.
inline constexpr std::string_view kWindowsNetworkProvider = "Microsoft Windows Network";
/// The domain of a machine given without one, as the address-range dialog uses.
inline constexpr std::string_view kDefaultDomain = "DOMAIN";
/// The DataContentFlag bit of a machine that did not answer (shown red).
inline constexpr std::uint32_t kDisconnectedMachineFlag = 0x80000;

/// A machine of the machine tree as a drop or the active-machines dialog hands it over.
struct TreeMachine {
  std::string provider;
  std::string domain;
  std::string machine;
  std::uint32_t dataContentFlag = 1;
};

/// Appends each machine whose (domain, machine) pair the queue does not hold yet (compared
/// exactly, letter case counting), skipping red machines unless `includeRed`. Returns how many
/// rows were added.
std::size_t AppendNewMachines(tables::Table& queue, const std::vector<TreeMachine>& machines,
                              bool includeRed);

/// Which queue commands are open.
struct QueueCommandStates {
  bool deleteRows = false;
  bool load = false;
  bool merge = false;
  bool save = false;
  bool operator==(const QueueCommandStates&) const = default;
};
QueueCommandStates QueueCommandsEnabled(bool loaderRunning, std::size_t rows,
                                        std::size_t selectedRows);

/// "Queued: %d".
std::string QueuedCountText(std::size_t rows);

}  // namespace lw::app
