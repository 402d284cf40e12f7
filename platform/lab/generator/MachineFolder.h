#pragma once

#include <filesystem>

#include "platform/lab/generator/LabModel.h"

namespace lw::labgen {

/// Writes `<lab>/<machine>/`: HKLM.reg and the drive folders, C (Windows, Program Files with the
/// installed applications, the All Users folders, the template profile and every user's
/// profile with its shell folders and NTUSER.DAT) and D on machines with a data drive.
/// Programs are placeholder files of a few bytes. Throws std::runtime_error when a write fails.
void WriteMachineFolder(const Machine& machine, const std::filesystem::path& labFolder);

}  // namespace lw::labgen
