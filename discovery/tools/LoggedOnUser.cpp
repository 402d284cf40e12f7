/*
 * Asks adminlib for the user logged on at "\\machine" and formats the user, domain and SID as CR
 * LF separated lines, or answers the fixed failure text.
 */
#include "discovery/tools/LoggedOnUser.h"

#include "adminlib/Profiles.h"

namespace lw::discovery {

std::string LoggedOnUserMessage(platform::Platform& platform, std::string_view machine) {
  std::string user;
  std::string domain;
  std::string sid;
  if (!adminlib::GetLoggedOnUser(platform, "\\\\" + std::string(machine), user, domain, sid))
    return std::string(kNoLoggedOnUserText);
  return " User: " + user + "\r\n Domain: " + domain + "\r\n SID: " + sid;
}

}  // namespace lw::discovery
