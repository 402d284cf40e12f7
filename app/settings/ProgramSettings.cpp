#include "app/settings/ProgramSettings.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "app/settings/SettingsRules.h"

namespace lw::app {
namespace {

using platform::RegData;
using platform::RegType;
using platform::WinError;

enum class ReadOutcome { Value, Missing, Failed };

struct StoredText {
  ReadOutcome outcome = ReadOutcome::Missing;
  std::string text;
};

StoredText ReadText(platform::Preferences& preferences, std::string_view name) {
  RegData data;
  const WinError error = preferences.QueryValue(kSettingsKey, name, &data);
  if (error == platform::kErrorFileNotFound) return {ReadOutcome::Missing, {}};
  if (error != platform::kErrorSuccess) return {ReadOutcome::Failed, {}};
  if (data.type != RegType::Sz && data.type != RegType::ExpandSz) return {ReadOutcome::Failed, {}};
  // String data carries its terminator; whatever follows the first NUL is not part of the text.
  const auto end = std::find(data.bytes.begin(), data.bytes.end(), std::uint8_t{0});
  return {ReadOutcome::Value, std::string(data.bytes.begin(), end)};
}

std::optional<int> ParseDecimal(std::string_view text) {
  // An optional sign, then digits only: no blanks, no hexadecimal.
  const bool hasSign = !text.empty() && (text.front() == '+' || text.front() == '-');
  if (text.size() <= (hasSign ? 1u : 0u)) return std::nullopt;
  const char first = text[hasSign ? 1 : 0];
  if (first < '0' || first > '9') return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// Reads one number into `target`, leaving it alone when the value is missing or not a number.
bool ReadNumber(platform::Preferences& preferences, std::string_view name, int& target) {
  const StoredText stored = ReadText(preferences, name);
  if (stored.outcome == ReadOutcome::Failed) return false;
  if (stored.outcome == ReadOutcome::Value) {
    if (const auto number = ParseDecimal(stored.text)) target = *number;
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
  const StoredText file = ReadText(preferences, kEnumFileToLoadValue);
  if (file.outcome == ReadOutcome::Failed) return false;
  if (file.outcome == ReadOutcome::Value) settings.enumFileToLoad = file.text;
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
  return true;
}

RegData TextData(std::string_view text) {
  RegData data{RegType::Sz, {text.begin(), text.end()}};
  data.bytes.push_back(0);
  return data;
}

}  // namespace

int ClampThreadCount(int count) {
  return std::clamp(count, kMinThreads, kMaxThreads);
}

SettingsReadResult ReadProgramSettings(platform::Preferences& preferences) {
  SettingsReadResult result;
  if (!ReadAll(preferences, result.settings)) result.error = kSettingsReadErrorText;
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
  };
  for (const auto& [name, text] : values) {
    if (preferences.SetValue(kSettingsKey, name, TextData(text)) != platform::kErrorSuccess) {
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
