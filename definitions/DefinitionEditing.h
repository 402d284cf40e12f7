#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "definitions/DefinitionFields.h"
#include "platform/api/Files.h"
#include "tables/Table.h"

// What the three definition editors and the database window do to the definition tables,
// without the windows: the dialogs show what these functions decide.
namespace lw::definitions {

inline constexpr std::string_view kEmptyNameMessage = "Empty name not allowed";
inline constexpr std::string_view kDuplicateNameMessage = "Dublicate name not allowed";
inline constexpr std::string_view kEmptySourceDirectoryMessage =
    "Empty source directory not allowed";
inline constexpr std::string_view kMissingSourceDirectoryMessage = "Source directory not found";
inline constexpr std::string_view kConfirmDeleteDefinitionMessage =
    "Are you sure you want to delete selected item?\r";

/// The Normal editor's window states, in the order of its list.
inline constexpr std::array<std::string_view, 3> kShowWindowNames = {"Normal", "Minimized",
                                                                     "Maximized"};

/// What "&Add / Update" does: append a definition, or overwrite the table's current record.
enum class EditorMode { Update = 0, Add = 1 };

/// An editor's values by field name; the fields of the kind's table, every one present.
using DefinitionValues = std::map<std::string, std::string, std::less<>>;

/// Whether a folder exists on the administrator's computer.
using FolderExists = std::function<bool(std::string_view path)>;
/// The folders of `files` (the host's files); `files` must outlive the result.
FolderExists FolderExistsIn(platform::Files& files);

/// "&Add New": every field empty, the location the list's first entry.
DefinitionValues NewDefinitionValues(DefinitionKind kind);
/// "&Demo" of the Normal editor: the demo definition's values.
DefinitionValues DemoDefinitionValues();
/// "&Edit Item": the fields of `table`'s current record, the location as its list shows it.
DefinitionValues CurrentDefinitionValues(const tables::Table& table, DefinitionKind kind);

/// The location list's entry for a stored location: the entry equal to it exactly, else the
/// first entry.
std::size_t LocationEntryIndex(std::string_view stored);
/// The window-state list's entry for a stored state; -1 (no selection) for any other text.
int ShowWindowEntryIndex(std::string_view stored);

/// The message that keeps the editor open, or "" when "&Add / Update" may store `values`:
/// the name must not be empty nor name another definition of the kind (an update that keeps the
/// current record's name is not checked), every value must be storable as typed, a Normal
/// definition's link name and target must be a name and a path Windows accepts (WindowsNames.h;
/// the message starts with the field's name), and a Directory Copy needs a source folder that
/// exists.
std::string CheckDefinitionValues(const tables::Table& table, DefinitionKind kind, EditorMode mode,
                                  const DefinitionValues& values, const FolderExists& folderExists);

/// Stores checked values: appends a record in add mode, overwrites the current one otherwise.
void StoreDefinitionValues(tables::Table& table, EditorMode mode, const DefinitionValues& values);

/// "&Edit Item" and "&Delete Item" are enabled while the table holds definitions.
bool DefinitionItemCommandsEnabled(const tables::Table& table);

}  // namespace lw::definitions
