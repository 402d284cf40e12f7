#include "adminlib/NetManagement.h"

#include <algorithm>
#include <chrono>

#include "adminlib/ErrorMessageException.h"
#include "adminlib/LastError.h"
#include "adminlib/MachineNames.h"
#include "adminlib/NetConnections.h"

namespace lw::adminlib {
namespace {

constexpr std::uint32_t kQualityOfServiceChosen = 65535;
constexpr std::size_t kMacDigits = 12;
constexpr double kMinutesPerDay = 24.0 * 60.0;
constexpr double kMillisecondsPerDay = kMinutesPerDay * 60.0 * 1000.0;

// The functions are looked up when called, so a platform without them still runs every other
// part of the program.
platform::NetApi& Bound(platform::Platform& p, std::initializer_list<std::string_view> functions) {
  const std::string library = p.netApi ? p.netApi->LibraryName() : "netapi32.dll";
  for (std::string_view function : functions) {
    if (!p.netApi || !p.netApi->Has(function)) {
      RaiseErrorMessage("Cannot load library \"" + library + "\" or linked libraries");
    }
  }
  return *p.netApi;
}

void RecordNetError(platform::Platform& p, platform::WinError error) {
  platform::SetThreadLastError(error);
  SetLastErrorText(NetErrorText(p, error), false, kVktErrorOwnText);
}

using GroupsCall = platform::WinError (platform::NetApi::*)(std::string_view, std::string_view,
                                                            std::vector<std::string>*,
                                                            std::uint32_t*);

bool CollectGroups(platform::Platform& p, const char* function, GroupsCall call,
                   std::string_view machine, std::string_view user,
                   std::vector<std::string>& groups) {
  platform::NetApi& api = Bound(p, {function, "NetApiBufferFree"});
  const std::string server = ToUncMachineName(machine);
  // Counted per call rather than by the list's size: the caller may pass a list that already
  // holds other groups. A page that brings nothing new ends the loop, so a server that repeats
  // its first page cannot keep us here.
  std::vector<std::string> received;
  std::uint32_t total = 0;
  do {
    std::vector<std::string> page;
    const platform::WinError error = (api.*call)(server, user, &page, &total);
    if (error != platform::kErrorSuccess && error != platform::kErrorMoreData) {
      RecordNetError(p, error);
      return false;
    }
    std::size_t added = 0;
    for (std::string& name : page) {
      if (std::find(received.begin(), received.end(), name) != received.end()) continue;
      received.push_back(name);
      groups.push_back(std::move(name));
      ++added;
    }
    if (added == 0) break;
  } while (received.size() < total);
  return true;
}

std::string WithDashes(std::string_view digits) {
  std::string text;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (!text.empty()) text += '-';
    text += digits.substr(i, 2);
  }
  return text;
}

}  // namespace

bool GetRemoteTimeOfDay(platform::Platform& p, std::string_view machine, double& dateTime) {
  platform::NetApi& api = Bound(p, {"NetRemoteTOD", "NetApiBufferFree"});
  platform::TimeOfDayInfo info;
  if (const platform::WinError error = api.RemoteTOD(ToUncMachineName(machine), &info)) {
    RecordNetError(p, error);
    return false;
  }
  using namespace std::chrono;
  const year_month_day date{year{static_cast<int>(info.year)}, month{info.month}, day{info.day}};
  if (!date.ok() || info.hours > 23 || info.minutes > 59 || info.seconds > 59 ||
      info.hundredths > 99) {
    SetLastErrorCode(platform::kErrorInvalidParameter);
    return false;
  }
  const auto days = (sys_days{date} - sys_days{1899y / December / 30}).count();
  const auto milliseconds =
      ((info.hours * 60 + info.minutes) * 60 + info.seconds) * 1000 + info.hundredths * 10;
  dateTime = static_cast<double>(days) + milliseconds / kMillisecondsPerDay;
  // The field counts minutes west of Greenwich; -1 means the machine does not know its zone.
  if (info.timezoneMinutesWest != -1) dateTime -= info.timezoneMinutesWest / kMinutesPerDay;
  return true;
}

bool GetDCName(platform::Platform& p, std::string_view domain, std::string& name) {
  platform::NetApi& api = Bound(p, {"NetGetDCName", "NetApiBufferFree"});
  name.clear();
  if (const platform::WinError error = api.GetDCName("", domain, &name)) {
    // The call answers its code instead of setting the thread's error; network codes take their
    // text from the network messages.
    name.clear();
    platform::SetThreadLastError(error);
    SetLastErrorText(NetErrorText(p, error), false, error);
    return false;
  }
  return true;
}

bool GetUserGroups(platform::Platform& p, std::string_view machine, std::string_view user,
                   std::vector<std::string>& groups) {
  return CollectGroups(p, "NetUserGetGroups", &platform::NetApi::UserGetGroups, machine, user,
                       groups);
}

bool GetUserLocalGroups(platform::Platform& p, std::string_view machine, std::string_view user,
                        std::vector<std::string>& groups) {
  return CollectGroups(p, "NetUserGetLocalGroups", &platform::NetApi::UserGetLocalGroups, machine,
                       user, groups);
}

int EnumTransports(platform::Platform& p, std::string_view machine,
                   std::vector<TAdapterRecord>& records) {
  platform::NetApi& api = Bound(p, {"NetWkstaTransportEnum", "NetApiBufferFree"});
  records.clear();
  std::vector<platform::TransportInfo> transports;
  const platform::WinError error = api.WkstaTransportEnum(ToUncMachineName(machine), &transports);
  if (error != platform::kErrorSuccess && error != platform::kErrorMoreData) {
    RecordNetError(p, error);
    return 0;
  }
  bool chosenOne = false;
  for (const platform::TransportInfo& transport : transports) {
    TAdapterRecord record;
    const std::size_t underscore = transport.name.rfind('_');
    if (underscore != std::string::npos) record.namePart = transport.name.substr(underscore + 1);
    record.address = transport.address.substr(0, kMacDigits);
    record.addressDashes = WithDashes(record.address);
    if (!chosenOne && !record.namePart.empty() &&
        transport.qualityOfService == kQualityOfServiceChosen) {
      record.chosen = chosenOne = true;
    }
    records.push_back(std::move(record));
  }
  return static_cast<int>(records.size());
}

bool GetMacAddress(platform::Platform& p, std::string_view machine, std::string& text,
                   bool withDashes) {
  text.clear();
  std::vector<TAdapterRecord> records;
  // A machine that reports fewer than two transports has none to choose.
  if (EnumTransports(p, machine, records) >= 2) {
    for (const TAdapterRecord& record : records) {
      if (!record.chosen) continue;
      text = withDashes ? record.addressDashes : record.address;
      return true;
    }
  }
  SetLastErrorCode(kVktErrorMacAddressNotFound);
  return false;
}

}  // namespace lw::adminlib
