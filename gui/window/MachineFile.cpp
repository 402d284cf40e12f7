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
  return {};
}

std::string MachineFile::Save(const std::filesystem::path& file) {
  try {
    const auto guard = table_.Guard();
    table_.Save(file);
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

CloseSave MachineFileCloseAction(const std::string& startupFileSetting, std::size_t records,
                                 bool fromOtherFile) {
  if (!startupFileSetting.empty() || records == 0) return CloseSave::Nothing;
  return fromOtherFile ? CloseSave::Ask : CloseSave::Save;
}

std::string ReplaceDefaultFileQuestion(const std::filesystem::path& loadedFrom,
                                       const std::filesystem::path& defaultFile) {
  return "The machine tree holds the machines of " + loadedFrom.string() + ".\r\rSave them as " +
         defaultFile.string() + ", replacing the machines it holds now?";
}

}  // namespace lw::app::ui
