/*
 * Reads and writes the six live-update strings through one table that pairs each stored value name
 * with a member pointer, so both directions walk the same fields in the same order. Reading stops
 * at the first failed read and keeps the values read so far; a missing value keeps its default.
 * The password is unsealed when read and sealed when written, and the intermediate copy is wiped
 * each time. UpdaterConnectionOf turns the typed port text into a checked number.
 */
#include "app/settings/LiveUpdateSettings.h"

#include <algorithm>

#include "app/settings/PreferenceText.h"
#include "engine/credentials/SealedText.h"

namespace lw::app {
namespace {

struct Value {
  std::string_view name;
  std::string LiveUpdateSettings::*field;
};

// The table's order is the order in which the values are read and written.
constexpr Value kValues[] = {
    {kHttpUsernameValue, &LiveUpdateSettings::httpUsername},
    {kHttpPasswordValue, &LiveUpdateSettings::httpPassword},
    {kProxyAccessTypeValue, &LiveUpdateSettings::proxyAccessType},
    {kProxyByPassValue, &LiveUpdateSettings::proxyByPass},
    {kProxyPortValue, &LiveUpdateSettings::proxyPort},
    {kProxyServerValue, &LiveUpdateSettings::proxyServer},
};

}  // namespace

LiveUpdateReadResult ReadLiveUpdateSettings(platform::Platform& p) {
  LiveUpdateReadResult result;
  for (const Value& value : kValues) {
    const PreferenceText stored = ReadPreferenceText(*p.preferences, kLiveUpdateKey, value.name);
    if (stored.outcome == PreferenceText::Outcome::Failed) {
      result.error = kLiveUpdateReadErrorText;
      return result;
    }
    if (stored.outcome == PreferenceText::Outcome::Missing) continue;
    std::string text = stored.text;
    // Only text that is recognized as sealed is unsealed; other password text is used as stored.
    if (value.field == &LiveUpdateSettings::httpPassword && engine::IsSealed(text)) {
      engine::SealResult unsealed = engine::UnsealText(p, text);
      engine::WipeSecret(text);
      if (!unsealed.text)
        result.warning = "The live update HTTP password cannot be unsealed (" + unsealed.Reason() +
                         "); it was left empty.";
      // When unsealing fails, the password becomes empty and a warning is set, but the remaining
      // values are still read.
      text = unsealed.text.value_or("");
    }
    // The comparison is exact, so "atuseproxy" (wrong case) or an empty text falls back to
    // "atPreconfig".
    if (value.field == &LiveUpdateSettings::proxyAccessType &&
        std::find(kProxyAccessTypes.begin(), kProxyAccessTypes.end(), text) ==
            kProxyAccessTypes.end())
      text = kProxyAccessTypes.front();
    result.settings.*value.field = std::move(text);
  }
  return result;
}

std::string WriteLiveUpdateSettings(platform::Platform& p, const LiveUpdateSettings& settings) {
  std::string sealingError;
  for (const Value& value : kValues) {
    std::string text = settings.*value.field;
    if (value.field == &LiveUpdateSettings::httpPassword) {
      engine::SealResult sealed = engine::SealText(p, text);
      engine::WipeSecret(text);
      if (!sealed.text) {
        sealingError =
            "The HTTP password was not saved: it cannot be sealed (" + sealed.Reason() + ").";
        // Skipping the write leaves the stored password as it was, while the later values are
        // still written.
        continue;
      }
      text = std::move(*sealed.text);
    }
    // The first failed write returns the write error at once, replacing any sealing error, and
    // later values are not written.
    if (!WritePreferenceText(*p.preferences, kLiveUpdateKey, value.name, text))
      return std::string(kLiveUpdateWriteErrorText);
  }
  return sealingError;
}

std::optional<UpdaterConnection> UpdaterConnectionOf(const LiveUpdateSettings& settings,
                                                     std::string& error) {
  error.clear();
  int port = 8080;
  if (!settings.proxyPort.empty()) {
    const std::optional<int> number = ParseDecimalText(settings.proxyPort);
    // For example, "70000" parses but is out of range, "-1" is refused, "abc" fails to parse, and
    // "0" is accepted.
    if (!number || *number < 0 || *number > 65535) {
      error = "'" + settings.proxyPort +
              "' is not a valid proxy port: give a number from 0 to 65535 in Live Update, "
              "Connection Settings.";
      return std::nullopt;
    }
    port = *number;
  }
  return UpdaterConnection{settings.httpUsername,
                           settings.httpPassword,
                           settings.proxyAccessType,
                           settings.proxyByPass,
                           port,
                           settings.proxyServer};
}

}  // namespace lw::app
