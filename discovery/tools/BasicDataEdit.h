#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/machines/MachineTable.h"

// The stored details of one machine as the "Edit Basic Data" dialog edits them. The caller holds
// the table's lock.
namespace lw::discovery {

struct BasicDataEditor {
  std::string_view label;
  std::size_t field;
};
/// The editors of the "&Basic" page, in order; the "&Installed Applications" page edits
/// InstalledApps.
const std::array<BasicDataEditor, 15>& BasicDataEditors();

/// One editor per field of BasicDataEditors, then InstalledApps: its text, and whether it may be
/// edited (only a field that already holds a value).
struct BasicData {
  std::vector<std::string> texts;
  std::vector<bool> editable;
};
BasicData ReadBasicData(const MachineTable& table, std::int32_t id);

/// Writes the editable fields from `edited` (laid out as ReadBasicData's texts). Every text is
/// checked first: answers the problem (a date or a number that does not read) with nothing
/// written, or "" when the record was written.
std::string WriteBasicData(MachineTable& table, std::int32_t id, const BasicData& edited);

}  // namespace lw::discovery
