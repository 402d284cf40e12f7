#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "tables/TableTypes.h"

namespace lw::definitions {

/// The three kinds of shortcut definition. The numbers are the picker's kind selection.
enum class DefinitionKind {
  Normal = 0,         // a link built from its fields
  FileCopy = 1,       // an existing link file copied to the machines
  DirectoryCopy = 2,  // a folder of link files copied to the machines
};

inline constexpr std::array<DefinitionKind, 3> kDefinitionKinds = {
    DefinitionKind::Normal, DefinitionKind::FileCopy, DefinitionKind::DirectoryCopy};

// Field names, shared by the three tables where they mean the same thing.
inline constexpr std::string_view kShortCutName = "ShortCutName";
inline constexpr std::string_view kShellSpecialFolder = "ShellSpecialFolder";
// Normal
inline constexpr std::string_view kTargetFileName = "TargetFileName";
inline constexpr std::string_view kLinkName = "LinkName";
inline constexpr std::string_view kWorkingDir = "WorkingDir";
inline constexpr std::string_view kDescription = "Description";
inline constexpr std::string_view kShowCmd = "ShowCmd";
inline constexpr std::string_view kIconFileName = "IconFileName";
inline constexpr std::string_view kIconIndex = "IconIndex";
inline constexpr std::string_view kArguments = "Arguments";
// File Copy
inline constexpr std::string_view kSourceLinkFileName = "SourceLinkFileName";
// Directory Copy
inline constexpr std::string_view kSourceDirectory = "SourceDirectory";

/// The fields of a kind's table, in table (and file column) order.
std::vector<tables::FieldDef> DefinitionFieldDefs(DefinitionKind kind);

/// The locations the editors offer, in the order of their drop-down lists.
inline constexpr std::size_t kLocationCount = 36;
extern const std::array<std::string_view, kLocationCount> kLocationNames;

}  // namespace lw::definitions
