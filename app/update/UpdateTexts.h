#pragma once

#include <string>
#include <string_view>

#include "app/settings/Updater.h"
#include "app/update/VersionInfo.h"

namespace lw::app::update {

/// How a transfer ended, as far as the check cares.
enum class TransferEnd {
  Done,             // the whole answer arrived
  Unreachable,      // no connection was made: refused, no such host, timed out, proxy not there
  Dropped,          // the connection broke off after it was made
  NotFound,         // the server answered with an error status (404, 500, ...)
  PasswordRefused,  // the server or the proxy wants a user name and password it was not given
  Cancelled,        // the user stopped it
};

/// The outcome of a failed fetch of the version information file.
UpdateOutcome OutcomeOfInformationFetch(TransferEnd end);
/// The outcome of a failed download of the package.
UpdateOutcome OutcomeOfDownload(TransferEnd end);

/// The question asked before a download.
std::string DownloadQuestion(const VersionInfo& info, std::string_view currentVersion);
/// The progress dialog's label.
std::string DownloadProgressLabel(const VersionInfo& info);
/// The message of a package refused for `reason`, which has been deleted.
std::string RefusedPackageText(const std::string& reason);
/// The message once the package is downloaded and checked: where it is and what happens next.
std::string DownloadedPackageText(const std::string& path, bool opened);

}  // namespace lw::app::update
