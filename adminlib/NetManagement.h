#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace lw::adminlib {

// The network-management calls of the library. Their functions may be missing from the
// platform's network-management library: calling one that is missing throws
// EErrorMessageException "Cannot load library "<library>" or linked libraries" to the caller.
// Every other failure is recorded in the last-error record and answered with false (or 0).

/// One network transport of a machine (WKSTA_TRANSPORT_INFO_0 made readable).
struct TAdapterRecord {
  std::string namePart;       // the transport's name after its last "_"
  bool chosen = false;        // the transport that gives the machine's MAC address
  std::string address;        // at most 12 hexadecimal digits
  std::string addressDashes;  // "00-0C-29-A1-B2-C3", at most 17 characters
};

/// The machine's local date and time (NetRemoteTOD), as the program's date-time value: days since
/// 1899-12-30 with the time of day as the fraction. The reported time is moved by the machine's
/// time zone unless that is -1 (unknown).
bool GetRemoteTimeOfDay(platform::Platform& p, std::string_view machine, double& dateTime);
/// The domain controller of `domain` ("" = the primary domain), as the system names it
/// ("\\DC01").
bool GetDCName(platform::Platform& p, std::string_view domain, std::string& name);
/// Appends the user's global groups on `machine` to `groups`.
bool GetUserGroups(platform::Platform& p, std::string_view machine, std::string_view user,
                   std::vector<std::string>& groups);
/// Appends the local groups that hold the user directly on `machine` to `groups`.
bool GetUserLocalGroups(platform::Platform& p, std::string_view machine, std::string_view user,
                        std::vector<std::string>& groups);
/// The machine's transports, one record each; the number of transports, 0 on failure.
int EnumTransports(platform::Platform& p, std::string_view machine,
                   std::vector<TAdapterRecord>& records);
/// The MAC address of the chosen transport, with or without dashes. Only a machine with at least
/// two transports has one to choose; otherwise "MAC Address entry not found " is recorded.
bool GetMacAddress(platform::Platform& p, std::string_view machine, std::string& text,
                   bool withDashes);

}  // namespace lw::adminlib
