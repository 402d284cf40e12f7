#pragma once

#include <filesystem>
#include <string>

#include "discovery/machines/MachineTable.h"

// The machine tree's file: which file the table came from, loading and saving it, and what
// closing the program does with it. No user interface.
namespace lw::app::ui {

inline constexpr const char* kDefaultMachineFileName = "Machines.nml";

class MachineFile {
 public:
  MachineFile(discovery::MachineTable& table, std::filesystem::path defaultFile);

  /// The file the table was last loaded from; the default file until then.
  const std::filesystem::path& fileName() const { return fileName_; }
  const std::filesystem::path& defaultFile() const { return defaultFile_; }
  /// The table holds another file's machines than the default file's.
  bool FromOtherFile() const;
  /// The default file could not be read at start-up: closing must not write over it. Cleared
  /// once the default file is loaded or saved on purpose.
  bool defaultUnreadable() const { return defaultUnreadable_; }
  void SetDefaultUnreadable() { defaultUnreadable_ = true; }

  /// Without `merge` the table is replaced, with it the file's machines are added. On any error
  /// the table is left as it was and the text says which file failed and why (empty on success).
  /// Records refused for their machine names are left out and told by loadNotice().
  std::string Load(const std::filesystem::path& file, bool merge);
  /// What the last successful load left out, or "".
  const std::string& loadNotice() const { return loadNotice_; }
  /// Writes through a temporary file; the old file stays on error. The file in use stays.
  std::string Save(const std::filesystem::path& file);

 private:
  discovery::MachineTable& table_;
  std::filesystem::path defaultFile_;
  std::filesystem::path fileName_;
  std::string loadNotice_;
  bool defaultUnreadable_ = false;
};

enum class CloseSave {
  Nothing,  // a start-up file is configured, or the tree is empty
  Save,     // write the tree to the default file
  Ask,      // the tree holds another file's machines: ask before replacing the default file
  Beside,   // the default file could not be read: write the tree to a new file beside it
};

/// What closing does with the machine tree.
CloseSave MachineFileCloseAction(const std::string& startupFileSetting, std::size_t records,
                                 bool fromOtherFile, bool defaultUnreadable);

/// A file name next to `file` that does not exist yet: "Machines.new.nml", then
/// "Machines.new2.nml" and so on.
std::filesystem::path FreeNameBeside(const std::filesystem::path& file);

/// Said with the start-up load's error: the unreadable file stays as it is.
std::string UnreadableFileKeptText(const std::filesystem::path& file);
/// Said at close when the tree went to `beside` instead of the unreadable `file`.
std::string SavedBesideText(const std::filesystem::path& file, const std::filesystem::path& beside);

/// The question asked before the default file is replaced by another file's machines.
std::string ReplaceDefaultFileQuestion(const std::filesystem::path& loadedFrom,
                                       const std::filesystem::path& defaultFile);

}  // namespace lw::app::ui
