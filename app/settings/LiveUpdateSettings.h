#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace lw::app {

/// Where the live-update values live, below HKEY_CURRENT_USER.
inline constexpr std::string_view kLiveUpdateKey = "Software\\Linkwright\\LiveUpdateSettings";

inline constexpr std::string_view kHttpUsernameValue = "HttpUsername";
inline constexpr std::string_view kHttpPasswordValue = "HttpPassword";
inline constexpr std::string_view kProxyAccessTypeValue = "ProxyAccessType";
inline constexpr std::string_view kProxyByPassValue = "ProxyByPass";
inline constexpr std::string_view kProxyPortValue = "ProxyPort";
inline constexpr std::string_view kProxyServerValue = "ProxyServer";

inline constexpr std::string_view kLiveUpdateReadErrorText =
    "Unable to read settings from Registry\rHKEY_CURRENT_USER\\Software\\Linkwright\\"
    "LiveUpdateSettings\\";
inline constexpr std::string_view kLiveUpdateWriteErrorText =
    "Error writing to Registry\rHKEY_CURRENT_USER\\Software\\Linkwright\\LiveUpdateSettings\\";

/// The proxy access types, in the order of the dialog's list: system settings, no proxy, the
/// proxy given.
inline constexpr std::array<std::string_view, 3> kProxyAccessTypes = {"atPreconfig", "atDirect",
                                                                      "atUseProxy"};

/// The six live-update values, with their defaults. The port is text as typed.
struct LiveUpdateSettings {
  std::string httpUsername;
  std::string httpPassword;  // in clear in memory only; stored sealed
  std::string proxyAccessType = "atPreconfig";
  std::string proxyByPass = "127.0.0.1;";
  std::string proxyPort = "8080";
  std::string proxyServer;
  bool operator==(const LiveUpdateSettings&) const = default;
};

struct LiveUpdateReadResult {
  LiveUpdateSettings settings;
  /// kLiveUpdateReadErrorText when reading failed (the values read so far are kept).
  std::string error;
  /// A stored password that could not be unsealed (left empty); never holds the password.
  std::string warning;
};

/// Reads the six values in table order; a missing value keeps its default, an access type that
/// is not one of the three names gives "atPreconfig". The password is unsealed with the user's
/// secret store (a password stored in clear by an older version is read as it stands).
LiveUpdateReadResult ReadLiveUpdateSettings(platform::Platform& p);

/// Writes the six values, the password sealed. Returns "" or the error to show: a password that
/// cannot be sealed is never written in clear (the other values are still written).
std::string WriteLiveUpdateSettings(platform::Platform& p, const LiveUpdateSettings& settings);

/// What the updater is given.
struct UpdaterConnection {
  std::string httpUsername;
  std::string httpPassword;
  std::string proxyAccessType;
  std::string proxyByPass;
  int proxyPort = 8080;
  std::string proxyServer;
};

/// The connection for `settings`: the port 8080 when its text is empty. A port that is not a
/// decimal number from 0 to 65535 gives nothing and `error` says so.
std::optional<UpdaterConnection> UpdaterConnectionOf(const LiveUpdateSettings& settings,
                                                     std::string& error);

}  // namespace lw::app
