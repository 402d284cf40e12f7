#pragma once

#include <string>
#include <string_view>

#include "engine/worker/WorkerSettings.h"
#include "platform/api/Preferences.h"

namespace lw::app {

/// Where the settings live, below HKEY_CURRENT_USER.
inline constexpr std::string_view kSettingsKey = "Software\\Linkwright\\Settings";

// Value names, in the order they are read and written.
inline constexpr std::string_view kEnumFileToLoadValue = "EnumFileToLoad";
inline constexpr std::string_view kEnableWorkDomainCheckValue = "EnableWorkDomainCheck";
inline constexpr std::string_view kAlwaysPingValue = "AlwaysPing";
inline constexpr std::string_view kCheckForAdminPrivilegeValue = "CheckForAdminPrivilege";
inline constexpr std::string_view kCheckForRRSRunningValue = "CheckForRRSRunning";
inline constexpr std::string_view kSkipAdminAssureRightsValue = "SkipAdminAssureRights";
inline constexpr std::string_view kUseAltCredentialsValue = "UseAltCredentials";
inline constexpr std::string_view kLiveResultsValue = "LiveResults";
inline constexpr std::string_view kMultiThreadsValue = "MultiThreads";
inline constexpr std::string_view kShowFetchVariablesValue = "ShowFetchVariables";

inline constexpr std::string_view kSettingsReadErrorText =
    "Unable to read settings from Registry\rHKEY_CURRENT_USER\\Software\\Linkwright\\Settings\\";
inline constexpr std::string_view kSettingsWriteErrorText =
    "Error writing to Registry\rHKEY_CURRENT_USER\\Software\\Linkwright\\Settings\\";

inline constexpr int kMinThreads = 1;
inline constexpr int kMaxThreads = 30;

/// The program settings with their defaults (also what a first start gets).
struct ProgramSettings {
  std::string enumFileToLoad;  // machine-tree file opened at start; empty: none
  bool enableWorkDomainCheck = false;
  bool alwaysPing = true;
  bool checkForAdminPrivilege = true;
  bool checkForRRSRunning = false;
  bool skipAdminAssureRights = true;
  bool useAltCredentials = true;
  bool liveResults = true;
  int multiThreads = 1;  // 1 to 30
  /// "&Fetch Variables" offered to every user, not only the developer account: the best view
  /// an administrator has of where a machine's links go.
  bool showFetchVariables = false;

  bool operator==(const ProgramSettings&) const = default;
};

struct SettingsReadResult {
  /// The values read before any failure, defaults for the rest.
  ProgramSettings settings;
  /// kSettingsReadErrorText when reading failed, else empty.
  std::string error;
  /// Why the settings file could not be read, naming it, when the defaults stand in for it.
  std::string warning;
  bool ok() const { return error.empty(); }
};

/// Reads the settings in their fixed order. A missing value (or key) gives its default, and so
/// does text that is not a decimal integer; a boolean is true for any non-zero number; the thread
/// count is clamped to 1..30 and then live results are forced off when it is above 1. A value of
/// a non-string type, or any other store error, ends the read with the error text. Nothing is
/// written, not even the key.
SettingsReadResult ReadProgramSettings(platform::Preferences& preferences);

/// Writes all values in the reading order as REG_SZ decimal text ("0"/"1" for booleans).
/// Returns kSettingsWriteErrorText at the first failure (the values written before it stay
/// written), else empty.
std::string WriteProgramSettings(platform::Preferences& preferences,
                                 const ProgramSettings& settings);

/// The nearest of 1..30.
int ClampThreadCount(int count);

/// The values a worker copies when it starts.
engine::WorkerSettings ToWorkerSettings(const ProgramSettings& settings);

}  // namespace lw::app
