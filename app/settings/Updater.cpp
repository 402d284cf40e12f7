#include "app/settings/Updater.h"

namespace lw::app {

UpdateOutcomeMessage MessageOf(UpdateOutcome outcome) {
  using adminlib::DialogType;
  switch (outcome) {
    case UpdateOutcome::Aborted:
      return {DialogType::Information,
              "Live Update Aborted\r\rYou can update the program at any time from the\rLive "
              "Update menu inside the program.\r"};
    case UpdateOutcome::ConnectionLost:
      return {DialogType::Error,
              "Connection Lost\r\rNo connection to Live Update server\rplease try again later.\r"};
    case UpdateOutcome::Unreachable:
      return {DialogType::Error,
              "Live Update Server - Unreachable\r\rCannot connect to Live Update server\rplease "
              "try again later.\r"};
    case UpdateOutcome::NoInformationFile:
      return {DialogType::Error,
              "No Information File Found.\r\rCannot locate version info file for this "
              "program\rplease try again later.\r"};
    case UpdateOutcome::NoUpdate:
      return {DialogType::Information,
              "No Update Available.\r\rCurrently you are using the latest\rversion of the the "
              "program.\r"};
    case UpdateOutcome::NotConfigured:
      return {DialogType::Information,
              "Live Update Is Not Set Up\r\rThis build of Linkwright has no update address: it "
              "was built\rwithout one. Get new versions where you got this one.\r"};
    case UpdateOutcome::PasswordRefused:
      return {DialogType::Error,
              "Live Update Server - Password Required\r\rThe server or the proxy did not accept "
              "the HTTP user name\rand password of Live Update > Connection Settings.\r"};
    case UpdateOutcome::Updated:
    case UpdateOutcome::Refused:
      return {DialogType::Information, ""};
  }
  return {};
}

}  // namespace lw::app
