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
    case UpdateOutcome::Updated:
      return {DialogType::Information, ""};
  }
  return {};
}

}  // namespace lw::app
