#include "gui/window/MachineFile.h"

#include <exception>

namespace lw::app::ui {

MachineFile::MachineFile(discovery::MachineTable& table, std::filesystem::path defaultFile)
    : table_(table), defaultFile_(std::move(defaultFile)), fileName_(defaultFile_) {}

bool MachineFile::FromOtherFile() const {
  std::error_code ignored;
  return fileName_ != defaultFile_ &&
         !std::filesystem::equivalent(fileName_, defaultFile_, ignored);
}

std::string MachineFile::Load(const std::filesystem::path& file, bool merge) {
  loadNotice_.clear();
  try {
    const auto guard = table_.Guard();
    loadNotice_ = table_.Load(file, merge).notice;
  } catch (const std::exception& error) {
    return error.what();
  }
  // A merge adds another file's machines: what closing saves is no longer the default file's.
  if (!merge || file != defaultFile_) fileName_ = file;
  if (!merge && file == defaultFile_) defaultUnreadable_ = false;
  return {};
}

std::string MachineFile::Save(const std::filesystem::path& file) {
  try {
    const auto guard = table_.Guard();
    table_.Save(file);
  } catch (const std::exception& error) {
    return error.what();
  }
  // Written over on purpose: nothing unreadable is left to keep.
  if (file == defaultFile_) defaultUnreadable_ = false;
  return {};
}

CloseSave MachineFileCloseAction(const std::string& startupFileSetting, std::size_t records,
                                 bool fromOtherFile, bool defaultUnreadable) {
  if (!startupFileSetting.empty() || records == 0) return CloseSave::Nothing;
  // A file that did not load may still hold the user's machines (a newer version's file, a
  // damaged copy that can be mended): it is never replaced by what this session built.
  if (defaultUnreadable) return CloseSave::Beside;
  return fromOtherFile ? CloseSave::Ask : CloseSave::Save;
}

std::filesystem::path FreeNameBeside(const std::filesystem::path& file) {
  const std::string stem = file.stem().string();
  const std::string extension = file.extension().string();
  for (int number = 1;; ++number) {
    const std::string suffix = number == 1 ? ".new" : ".new" + std::to_string(number);
    std::filesystem::path candidate = file.parent_path() / (stem + suffix + extension);
    std::error_code ignored;
    if (!std::filesystem::exists(candidate, ignored)) return candidate;
  }
}

std::string UnreadableFileKeptText(const std::filesystem::path& file) {
  return file.string() +
         " is kept as it is: when Linkwright closes, the machine tree is saved beside it, not "
         "over it.";
}

std::string SavedBesideText(const std::filesystem::path& file,
                            const std::filesystem::path& beside) {
  return file.string() + " could not be read when Linkwright started and is kept as it is.\r\r" +
         "The machine tree was saved to " + beside.string() + ".";
}

std::string ReplaceDefaultFileQuestion(const std::filesystem::path& loadedFrom,
                                       const std::filesystem::path& defaultFile) {
  return "The machine tree holds the machines of " + loadedFrom.string() + ".\r\rSave them as " +
         defaultFile.string() + ", replacing the machines it holds now?";
}

}  // namespace lw::app::ui
