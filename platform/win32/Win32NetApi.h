/*
 * Declares Win32NetApi, the NetApi implementation over netapi32. It reports whether that library
 * exports a named function, and fetches a server's time of day, a domain controller's name, a
 * user's global and local groups and the workstation transports. It also turns network error codes
 * into message text.
 */
#pragma once

#include "platform/api/NetApi.h"

namespace lw::platform::win32 {

/// The network-management functions of netapi32 and the texts of the network message library.
class Win32NetApi : public NetApi {
 public:
  bool Has(std::string_view function) override;
  std::string LibraryName() override;
  WinError RemoteTOD(std::string_view server, TimeOfDayInfo* info) override;
  WinError GetDCName(std::string_view server, std::string_view domain, std::string* name) override;
  WinError UserGetGroups(std::string_view server, std::string_view user,
                         std::vector<std::string>* groups, std::uint32_t* total) override;
  WinError UserGetLocalGroups(std::string_view server, std::string_view user,
                              std::vector<std::string>* groups, std::uint32_t* total) override;
  WinError WkstaTransportEnum(std::string_view server,
                              std::vector<TransportInfo>* transports) override;
  bool NetMessageText(WinError code, std::string* text) override;
};

}  // namespace lw::platform::win32
