#pragma once

#include <cstdint>
#include <span>

#include "discovery/filters/MachineFilter.h"
#include "discovery/machines/MachineTable.h"
#include "discovery/tree/MachineTree.h"

// Builds the tree from the machine table. Both functions run on the owner thread and take the
// table's lock themselves while they read it.
namespace lw::discovery {

/// Rebuilds the whole tree from the records the filter accepts, in table order: one provider node
/// per provider name and one domain node per (provider, domain), both ignoring case, each
/// carrying the ID of the first record that needed it; then sorts the tree.
void BuildTree(MachineTable& table, MachineTree& tree, const FilterConditions& filter);

/// BuildTree for a tree that nobody watches yet (built on a thread of its own while the owner
/// goes on): the table's lock is held a slice of rows at a time, so the owner never waits long
/// for it. False when the table changed its number of records meanwhile; the tree is then not
/// whole.
bool BuildTreeInSlices(MachineTable& table, MachineTree& tree, const FilterConditions& filter);

/// Brings the tree up to date for a batch of records placed, changed or deleted (what a loader
/// posts): each record's machine node is replaced by a new one at its sorted place (placed like a
/// rebuild would place it, filter applied), or removed with any ancestor it leaves empty when the
/// record is gone. When many machine nodes have lost their records (a scan emptied the table),
/// the tree is rebuilt instead, which gives the same tree for less.
void UpdateTree(MachineTable& table, MachineTree& tree, const FilterConditions& filter,
                std::span<const std::int32_t> ids);

}  // namespace lw::discovery
