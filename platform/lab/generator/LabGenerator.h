#pragma once

#include <filesystem>

#include "platform/lab/generator/LabSettings.h"

namespace lw::labgen {

/// Writes a complete lab into `folder` (created if missing; it must be empty): lab.json and a
/// folder per machine with its HKLM.reg, drives and user profiles. The same settings give the
/// same bytes. Machines are written on all cores; lab.json comes last, so a folder without it is an
/// unfinished lab. Throws std::invalid_argument for bad settings and std::runtime_error when the
/// folder is not empty or a write fails.
void GenerateLab(const LabSettings& settings, const std::filesystem::path& folder);

}  // namespace lw::labgen
