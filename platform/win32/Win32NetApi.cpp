/*
 * Wraps the netapi32 network-management calls. Strings are widened to UTF-16 on the way in, and an
 * empty server or domain is passed as null. Each buffer the library allocates is held in a
 * NetBuffer that frees it when the method returns. The enumerations ask for everything at once
 * with MAX_PREFERRED_LENGTH and copy the level-0 records into portable types. NetMessageText reads
 * texts from netmsg.dll loaded as data.
 */
#include "platform/win32/Win32NetApi.h"

#include "platform/win32/WinHeaders.h"

#include "platform/win32/WideText.h"

namespace lw::platform::win32 {
namespace {

// A buffer the network-management functions allocated, freed with NetApiBufferFree.
class NetBuffer {
 public:
  NetBuffer() = default;
  ~NetBuffer() {
    if (data_) ::NetApiBufferFree(data_);
  }
  NetBuffer(const NetBuffer&) = delete;
  NetBuffer& operator=(const NetBuffer&) = delete;
  // Hands the library the address to store its allocation in; the destructor frees whatever was
  // stored there, so each NetBuffer must receive at most one allocation.
  LPBYTE* out() { return &data_; }
  template <typename T>
  T* as() const {
    return reinterpret_cast<T*>(data_);
  }

 private:
  LPBYTE data_ = nullptr;
};

// Empty means "this computer" or "the primary domain" to these functions.
const wchar_t* OrNull(const std::wstring& text) {
  return text.empty() ? nullptr : text.c_str();
}

WinError Result(NET_API_STATUS status) {
  return status == NERR_Success ? kErrorSuccess : Fail(status);
}

}  // namespace

// Looks up an exported function by name. netapi32 is loaded if it isn't loaded yet, and it stays
// loaded, so later checks find it by handle.
bool Win32NetApi::Has(std::string_view function) {
  HMODULE library = ::GetModuleHandleW(L"netapi32.dll");
  if (!library) library = ::LoadLibraryW(L"netapi32.dll");
  return library && ::GetProcAddress(library, std::string(function).c_str()) != nullptr;
}

std::string Win32NetApi::LibraryName() {
  return "netapi32.dll";
}

WinError Win32NetApi::RemoteTOD(std::string_view server, TimeOfDayInfo* info) {
  const std::wstring name = Widen(server);
  NetBuffer buffer;
  if (WinError error = Result(::NetRemoteTOD(OrNull(name), buffer.out()))) return error;
  const auto* time = buffer.as<TIME_OF_DAY_INFO>();
  info->hours = time->tod_hours;
  info->minutes = time->tod_mins;
  info->seconds = time->tod_secs;
  info->hundredths = time->tod_hunds;
  info->timezoneMinutesWest = time->tod_timezone;
  info->day = time->tod_day;
  info->month = time->tod_month;
  info->year = time->tod_year;
  return kErrorSuccess;
}

WinError Win32NetApi::GetDCName(std::string_view server, std::string_view domain,
                                std::string* name) {
  const std::wstring wideServer = Widen(server);
  const std::wstring wideDomain = Widen(domain);
  NetBuffer buffer;
  if (WinError error =
          Result(::NetGetDCName(OrNull(wideServer), OrNull(wideDomain), buffer.out()))) {
    return error;
  }
  *name = Narrow(buffer.as<const wchar_t>());
  return kErrorSuccess;
}

WinError Win32NetApi::UserGetGroups(std::string_view server, std::string_view user,
                                    std::vector<std::string>* groups, std::uint32_t* total) {
  const std::wstring wideServer = Widen(server);
  const std::wstring wideUser = Widen(user);
  NetBuffer buffer;
  DWORD read = 0, all = 0;
  // Level 0 returns names only; MAX_PREFERRED_LENGTH lets the function allocate as much as the
  // whole list needs.
  const NET_API_STATUS status = ::NetUserGetGroups(OrNull(wideServer), wideUser.c_str(), 0,
                                                   buffer.out(), MAX_PREFERRED_LENGTH, &read, &all);
  // ERROR_MORE_DATA still delivers the entries that were read. They are appended, since groups is
  // not cleared, and that status is returned with *total holding the full count, so the caller can
  // tell how many are missing.
  if (status != NERR_Success && status != ERROR_MORE_DATA) return Fail(status);
  for (DWORD i = 0; i < read; ++i)
    groups->push_back(Narrow(buffer.as<GROUP_USERS_INFO_0>()[i].grui0_name));
  *total = all;
  return status;
}

WinError Win32NetApi::UserGetLocalGroups(std::string_view server, std::string_view user,
                                         std::vector<std::string>* groups, std::uint32_t* total) {
  const std::wstring wideServer = Widen(server);
  const std::wstring wideUser = Widen(user);
  NetBuffer buffer;
  DWORD read = 0, all = 0;
  // Flags 0: direct memberships only.
  const NET_API_STATUS status = ::NetUserGetLocalGroups(
      OrNull(wideServer), wideUser.c_str(), 0, 0, buffer.out(), MAX_PREFERRED_LENGTH, &read, &all);
  if (status != NERR_Success && status != ERROR_MORE_DATA) return Fail(status);
  for (DWORD i = 0; i < read; ++i)
    groups->push_back(Narrow(buffer.as<LOCALGROUP_USERS_INFO_0>()[i].lgrui0_name));
  *total = all;
  return status;
}

WinError Win32NetApi::WkstaTransportEnum(std::string_view server,
                                         std::vector<TransportInfo>* transports) {
  const std::wstring wideServer = Widen(server);
  NetBuffer buffer;
  DWORD read = 0, all = 0;
  // This function takes a non-const server pointer, hence the const_cast.
  const NET_API_STATUS status =
      ::NetWkstaTransportEnum(const_cast<wchar_t*>(OrNull(wideServer)), 0, buffer.out(),
                              MAX_PREFERRED_LENGTH, &read, &all, nullptr);
  if (status != NERR_Success && status != ERROR_MORE_DATA) return Fail(status);
  for (DWORD i = 0; i < read; ++i) {
    const auto& native = buffer.as<WKSTA_TRANSPORT_INFO_0>()[i];
    TransportInfo transport;
    transport.qualityOfService = native.wkti0_quality_of_service;
    transport.name = Narrow(native.wkti0_transport_name);
    transport.address = Narrow(native.wkti0_transport_address);
    transports->push_back(std::move(transport));
  }
  // A partial list returns ERROR_MORE_DATA with the entries read appended; the total count is not
  // passed back here.
  return status;
}

bool Win32NetApi::NetMessageText(WinError code, std::string* text) {
  // netmsg.dll is loaded only as a data file, for its message table, and is freed before the
  // method returns.
  HMODULE messages = ::LoadLibraryExW(L"netmsg.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!messages) return false;
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
      messages, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // FormatMessageW allocated the text; it is copied out and then released with LocalFree, whether
  // or not a message was found.
  std::wstring message = length ? std::wstring(buffer, length) : std::wstring();
  if (buffer) ::LocalFree(buffer);
  ::FreeLibrary(messages);
  // Trims the trailing line break that the message text ends with.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r'))
    message.pop_back();
  *text = Narrow(message);
  // Returns true whenever netmsg.dll loads, even when it has no message for the code; in that case
  // *text is empty.
  return true;
}

}  // namespace lw::platform::win32
