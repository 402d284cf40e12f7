#pragma once

#include <string>
#include <string_view>

#include "app/settings/ProgramSettings.h"

// The rules of the settings dialog that do not need a window, so the headless runner applies
// them the same way.
namespace lw::app {

inline constexpr std::string_view kThreadWarningText =
    "Having over 5. active threads can cause performance issue, Live results disabled.";

/// A file name in double quotes (as a browse dialog returns a name with spaces) loses them:
/// when `text` holds a double quote followed later by another, the result is the characters
/// between the first and the next one; otherwise `text` is returned unchanged.
std::string StripFileNameQuotes(std::string_view text);

/// Live results never run together with more than one thread: forced off when the thread
/// count is above 1, left alone otherwise.
void NormalizeLiveResults(ProgramSettings& settings);

/// A change of the thread count (clamped to 1..30): going to 1 turns live results on, going
/// above 1 turns them off. Setting the count it already has changes nothing.
void ChangeThreadCount(ProgramSettings& settings, int count);

/// The red warning under the thread count: the warning from 6 threads on, else empty.
std::string_view ThreadCountWarning(int count);

/// Which tabs of the results page are visible; "Detailed Results" always is.
struct ResultTabs {
  bool liveResults = false;          // live results on and one thread
  bool multiTaskingResults = false;  // more than one thread
  bool operator==(const ResultTabs&) const = default;
};
ResultTabs VisibleResultTabs(const ProgramSettings& settings);

/// The account that always sees "&Fetch Variables".
inline constexpr std::string_view kDeveloperAccountName = "lwdeveloper";

/// Whether "&Fetch Variables" is offered to the Windows user `userName`: to the developer account,
/// or to anyone when the setting asks for it.
bool FetchVariablesOffered(std::string_view userName, const ProgramSettings& settings);

}  // namespace lw::app
