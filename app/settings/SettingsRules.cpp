#include "app/settings/SettingsRules.h"

namespace lw::app {

std::string StripFileNameQuotes(std::string_view text) {
  const auto first = text.find('"');
  if (first == std::string_view::npos) return std::string(text);
  const auto next = text.find('"', first + 1);
  if (next == std::string_view::npos) return std::string(text);
  return std::string(text.substr(first + 1, next - first - 1));
}

void NormalizeLiveResults(ProgramSettings& settings) {
  if (settings.multiThreads > 1) settings.liveResults = false;
}

void ChangeThreadCount(ProgramSettings& settings, int count) {
  const int clamped = ClampThreadCount(count);
  if (clamped == settings.multiThreads) return;
  settings.multiThreads = clamped;
  settings.liveResults = clamped == 1;
}

std::string_view ThreadCountWarning(int count) {
  return count > 5 ? kThreadWarningText : std::string_view();
}

ResultTabs VisibleResultTabs(const ProgramSettings& settings) {
  return {settings.liveResults && settings.multiThreads == 1, settings.multiThreads > 1};
}

bool FetchVariablesOffered(std::string_view userName, const ProgramSettings& settings) {
  return settings.showFetchVariables || userName == kDeveloperAccountName;
}

}  // namespace lw::app
