#pragma once

#include <optional>

#include "app/settings/ProgramSettings.h"

namespace lw::app::cli {

/// The command line's choices for one run; what is not given comes from the stored settings.
/// Nothing is written back.
struct SettingOverrides {
  std::optional<int> threads;
  std::optional<bool> alwaysPing;
  std::optional<bool> useAltCredentials;
  std::optional<bool> skipAdminAssureRights;
  std::optional<bool> checkForRRSRunning;
  std::optional<bool> checkForAdminPrivilege;
  std::optional<bool> enableWorkDomainCheck;
  std::optional<bool> liveResults;
};

/// The settings of the run: the stored ones with the overrides applied as the settings dialog
/// would (a thread count of 1 turns live results on, more turns them off; live results never run
/// with more than one thread). Throws UsageError for a thread count outside 1..30.
ProgramSettings ApplyOverrides(ProgramSettings settings, const SettingOverrides& overrides);

}  // namespace lw::app::cli
