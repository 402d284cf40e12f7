/*
 * Builds the settings of one run from a copy of the stored ones, replacing only those settings
 * whose overrides were given.
 */
#include "app/cli/SettingOverrides.h"

#include <string>

#include "app/cli/CliContext.h"
#include "app/settings/SettingsRules.h"

namespace lw::app::cli {

ProgramSettings ApplyOverrides(ProgramSettings settings, const SettingOverrides& overrides) {
  if (overrides.threads) {
    // The range is checked before ChangeThreadCount, so a refused count changes nothing and the
    // message names both bounds.
    if (*overrides.threads < kMinThreads || *overrides.threads > kMaxThreads)
      throw UsageError("--threads " + std::to_string(*overrides.threads) + ": give " +
                       std::to_string(kMinThreads) + " to " + std::to_string(kMaxThreads));
    ChangeThreadCount(settings, *overrides.threads);
  }
  const auto apply = [](bool& setting, const std::optional<bool>& given) {
    if (given) setting = *given;
  };
  apply(settings.alwaysPing, overrides.alwaysPing);
  apply(settings.useAltCredentials, overrides.useAltCredentials);
  apply(settings.skipAdminAssureRights, overrides.skipAdminAssureRights);
  apply(settings.checkForRRSRunning, overrides.checkForRRSRunning);
  apply(settings.checkForAdminPrivilege, overrides.checkForAdminPrivilege);
  apply(settings.enableWorkDomainCheck, overrides.enableWorkDomainCheck);
  apply(settings.liveResults, overrides.liveResults);
  // Runs after every override, liveResults included, so it settles live results against the final
  // thread count.
  NormalizeLiveResults(settings);
  return settings;
}

}  // namespace lw::app::cli
