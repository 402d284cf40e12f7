#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/WinError.h"

namespace lw::platform {

/// TIME_OF_DAY_INFO, the fields the program reads.
struct TimeOfDayInfo {
  std::uint32_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
  std::int32_t timezoneMinutesWest = -1;
  std::uint32_t day = 1, month = 1, year = 1970;
};

/// WKSTA_TRANSPORT_INFO_0.
struct TransportInfo {
  std::uint32_t qualityOfService = 0;
  std::string name;     // "\Device\NetBT_Tcpip_{...}"
  std::string address;  // 12 hexadecimal digits
};

/// The network-management functions of netapi32, bound at run time where the platform keeps
/// them in an optional library. Each call returns NERR/Windows codes; a function the platform
/// lacks is reported by `Has` so the caller can raise its "Cannot load library" text.
class NetApi {
 public:
  virtual ~NetApi() = default;
  virtual bool Has(std::string_view function) = 0;
  /// The library the functions come from ("netapi32.dll").
  virtual std::string LibraryName() = 0;
  virtual WinError RemoteTOD(std::string_view server, TimeOfDayInfo* info) = 0;
  virtual WinError GetDCName(std::string_view server, std::string_view domain,
                             std::string* name) = 0;
  virtual WinError UserGetGroups(std::string_view server, std::string_view user,
                                 std::vector<std::string>* groups, std::uint32_t* total) = 0;
  virtual WinError UserGetLocalGroups(std::string_view server, std::string_view user,
                                      std::vector<std::string>* groups, std::uint32_t* total) = 0;
  virtual WinError WkstaTransportEnum(std::string_view server,
                                      std::vector<TransportInfo>* transports) = 0;
  /// The text of a network code (2100 and up) from the network message library; false when
  /// that library cannot be loaded.
  virtual bool NetMessageText(WinError code, std::string* text) = 0;
};

}  // namespace lw::platform
