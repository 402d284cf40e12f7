#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "definitions/DefinitionFields.h"
#include "tables/Table.h"

namespace lw::definitions {

/// "Database\ShortCut_Normal.dat" and its two siblings under the program folder.
std::filesystem::path DefinitionFolder(const std::filesystem::path& programFolder);
std::filesystem::path DefinitionFile(const std::filesystem::path& programFolder,
                                     DefinitionKind kind);

/// What `text` reads back as from a field of `size` characters once saved and loaded: cut to
/// the size, then through the files' Windows-1252 code page, where any other character becomes
/// "?". Equal to `text` exactly when the field stores it as given.
std::string StoredDefinitionText(std::string_view text, std::size_t size);

/// How a load or save went. Failures are not shown to the user; the text is for the log and
/// for tests.
struct StoreResult {
  bool ok = true;
  std::filesystem::path file;  // the file (or folder) that failed
  std::string error;
  explicit operator bool() const { return ok; }
};

/// Refills one of the picker's name lists: `names` are the kind's ShortCutName values in table
/// order; the list selects its first entry.
using NameListRefill = std::function<void(DefinitionKind kind, const std::vector<std::string>&)>;

/// The three definition tables (kbmMTShortCut, kbmMTShortCutFile, kbmMTShortCutDirectory) and
/// their files. Owned by the main window for the program's lifetime; the tables are open and
/// empty until loaded. Not thread-safe: loads, saves and edits come from the UI thread while no
/// action runs, and workers only read the current record.
class DefinitionStore {
 public:
  explicit DefinitionStore(std::filesystem::path programFolder);
  DefinitionStore(const DefinitionStore&) = delete;
  DefinitionStore& operator=(const DefinitionStore&) = delete;

  tables::Table& TableOf(DefinitionKind kind);
  const tables::Table& TableOf(DefinitionKind kind) const;
  const std::filesystem::path& ProgramFolder() const { return programFolder_; }

  /// The picker installs its lists here; without one the refill step only repositions tables.
  void SetNameListRefill(NameListRefill refill) { refill_ = std::move(refill); }

  /// With `readFiles`: creates the Database folder and loads Normal, File Copy, then Directory
  /// Copy, each replacing its table's records. The first failure ends the whole call: the failed
  /// table is left as it was, later files are not read, and the name lists are not refilled.
  /// Otherwise (and always after a full load) refills the three name lists, leaving each table
  /// on its first record.
  StoreResult LoadShortcutDefinitions(bool readFiles);

  /// Creates the Database folder and rewrites the three files, Normal first. The first failure
  /// ends the call: that file keeps its old contents and later files are not written.
  StoreResult SaveShortcutDefinitions() const;

  /// True when a definition of `kind` is named exactly `name` (case-sensitive), the check that
  /// keeps names unique within a kind when one is added. The cursor does not move.
  bool HasDefinitionNamed(DefinitionKind kind, std::string_view name) const;

 private:
  std::filesystem::path programFolder_;
  std::array<tables::Table, 3> tables_;
  NameListRefill refill_;
};

}  // namespace lw::definitions
