#include "app/settings/ProgramSettings.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "app/settings/PreferenceText.h"
#include "app/settings/SettingsRules.h"

namespace lw::app {
namespace {

/// Reads one number into `target`, leaving it alone when the value is missing or not a number.
bool ReadNumber(platform::Preferences& preferences, std::string_view name, int& target) {
  const PreferenceText stored = ReadPreferenceText(preferences, kSettingsKey, name);
  if (stored.outcome == PreferenceText::Outcome::Failed) return false;
  if (stored.outcome == PreferenceText::Outcome::Value) {
    if (const auto number = ParseDecimalText(stored.text)) target = *number;
  }
  return true;
}

bool ReadFlag(platform::Preferences& preferences, std::string_view name, bool& target) {
  int number = target ? 1 : 0;
  if (!ReadNumber(preferences, name, number)) return false;
  target = number != 0;
  return true;
}

bool ReadAll(platform::Preferences& preferences, ProgramSettings& settings) {
  const PreferenceText file = ReadPreferenceText(preferences, kSettingsKey, kEnumFileToLoadValue);
  if (file.outcome == PreferenceText::Outcome::Failed) return false;
  if (file.outcome == PreferenceText::Outcome::Value) settings.enumFileToLoad = file.text;
  if (!ReadFlag(preferences, kEnableWorkDomainCheckValue, settings.enableWorkDomainCheck) ||
      !ReadFlag(preferences, kAlwaysPingValue, settings.alwaysPing) ||
      !ReadFlag(preferences, kCheckForAdminPrivilegeValue, settings.checkForAdminPrivilege) ||
      !ReadFlag(preferences, kCheckForRRSRunningValue, settings.checkForRRSRunning) ||
      !ReadFlag(preferences, kSkipAdminAssureRightsValue, settings.skipAdminAssureRights) ||
      !ReadFlag(preferences, kUseAltCredentialsValue, settings.useAltCredentials) ||
      !ReadFlag(preferences, kLiveResultsValue, settings.liveResults)) {
    return false;
  }
  int threads = settings.multiThreads;
  if (!ReadNumber(preferences, kMultiThreadsValue, threads)) return false;
  settings.multiThreads = ClampThreadCount(threads);
  return ReadFlag(preferences, kShowFetchVariablesValue, settings.showFetchVariables);
}

}  // namespace

int ClampThreadCount(int count) {
  return std::clamp(count, kMinThreads, kMaxThreads);
}

SettingsReadResult ReadProgramSettings(platform::Preferences& preferences) {
  SettingsReadResult result;
  if (!ReadAll(preferences, result.settings)) result.error = kSettingsReadErrorText;
  const std::string unread = preferences.LoadError();
  if (!unread.empty()) result.warning = unread + " (the settings' defaults are used)";
  NormalizeLiveResults(result.settings);
  return result;
}

std::string WriteProgramSettings(platform::Preferences& preferences,
                                 const ProgramSettings& settings) {
  const auto flag = [](bool value) { return value ? "1" : "0"; };
  const std::pair<std::string_view, std::string> values[] = {
      {kEnumFileToLoadValue, settings.enumFileToLoad},
      {kEnableWorkDomainCheckValue, flag(settings.enableWorkDomainCheck)},
      {kAlwaysPingValue, flag(settings.alwaysPing)},
      {kCheckForAdminPrivilegeValue, flag(settings.checkForAdminPrivilege)},
      {kCheckForRRSRunningValue, flag(settings.checkForRRSRunning)},
      {kSkipAdminAssureRightsValue, flag(settings.skipAdminAssureRights)},
      {kUseAltCredentialsValue, flag(settings.useAltCredentials)},
      {kLiveResultsValue, flag(settings.liveResults)},
      {kMultiThreadsValue, std::to_string(settings.multiThreads)},
      {kShowFetchVariablesValue, flag(settings.showFetchVariables)},
  };
  for (const auto& [name, text] : values) {
    if (!WritePreferenceText(preferences, kSettingsKey, name, text)) {
      return std::string(kSettingsWriteErrorText);
    }
  }
  return {};
}

engine::WorkerSettings ToWorkerSettings(const ProgramSettings& settings) {
  engine::WorkerSettings worker;
  worker.alwaysPing = settings.alwaysPing;
  worker.useAltCredentials = settings.useAltCredentials;
  worker.skipAdminAssureRights = settings.skipAdminAssureRights;
  worker.checkForRRSRunning = settings.checkForRRSRunning;
  worker.checkForAdminPrivilege = settings.checkForAdminPrivilege;
  worker.enableWorkDomainCheck = settings.enableWorkDomainCheck;
  worker.liveResults = settings.liveResults;
  worker.multiThreads = ClampThreadCount(settings.multiThreads);
  return worker;
}

}  // namespace lw::app
