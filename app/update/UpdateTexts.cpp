#include "app/update/UpdateTexts.h"

namespace lw::app::update {

UpdateOutcome OutcomeOfInformationFetch(TransferEnd end) {
  switch (end) {
    case TransferEnd::Unreachable:
      return UpdateOutcome::Unreachable;
    case TransferEnd::Dropped:
      return UpdateOutcome::ConnectionLost;
    case TransferEnd::PasswordRefused:
      return UpdateOutcome::PasswordRefused;
    case TransferEnd::Cancelled:
      return UpdateOutcome::Aborted;
    case TransferEnd::Done:
    case TransferEnd::NotFound:
      break;
  }
  return UpdateOutcome::NoInformationFile;
}

UpdateOutcome OutcomeOfDownload(TransferEnd end) {
  switch (end) {
    case TransferEnd::Unreachable:
      return UpdateOutcome::Unreachable;
    case TransferEnd::PasswordRefused:
      return UpdateOutcome::PasswordRefused;
    case TransferEnd::Cancelled:
      return UpdateOutcome::Aborted;
    case TransferEnd::Done:
    case TransferEnd::Dropped:
    case TransferEnd::NotFound:
      break;
  }
  // The server knew the version: a package that then goes missing is a transfer that broke.
  return UpdateOutcome::ConnectionLost;
}

std::string DownloadQuestion(const VersionInfo& info, std::string_view currentVersion) {
  const std::uint64_t kib = (info.size + 1023) / 1024;
  return "A newer version of Linkwright is available.\r\rThis version: " +
         std::string(currentVersion) + "\rNew version: " + info.version + " of " + info.date +
         "\rDownload: " + std::to_string(kib) + " KB\r\rDownload it now?";
}

std::string DownloadProgressLabel(const VersionInfo& info) {
  return "Downloading Linkwright " + info.version + "...";
}

std::string RefusedPackageText(const std::string& reason) {
  return "Update Refused\r\rThe downloaded update was not installed and has been deleted:\r" +
         reason + ".\r";
}

std::string DownloadedPackageText(const std::string& path, bool opened) {
  return "Update Downloaded\r\rThe new version was saved as\r" + path + "\r\r" +
         (opened ? "It has been handed to the system's installer; close Linkwright before you "
                   "install it."
                 : "Install it from that folder once Linkwright is closed.") +
         "\r";
}

}  // namespace lw::app::update
