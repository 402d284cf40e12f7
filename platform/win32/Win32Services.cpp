/*
 * Wraps the service control manager behind portable ScHandles, kept in one table that holds
 * manager and service handles alike. A caller opens a manager on a machine, opens a service
 * through it, then queries, starts and closes; every call looks its handle up first and fails with
 * ERROR_INVALID_HANDLE when it is unknown. Close serves both kinds of handle and removes it from
 * the table.
 */
#include "platform/win32/Win32Services.h"

#include "platform/win32/WinHeaders.h"

#include <vector>

#include "platform/win32/WideText.h"

namespace lw::platform::win32 {

WinError Win32Services::OpenManager(std::string_view machine, std::uint32_t access,
                                    ScHandle* manager) {
  *manager = kNoScHandle;
  const std::wstring name = Widen(machine);
  // An empty machine name opens the local manager; the active services database is always used.
  SC_HANDLE opened =
      ::OpenSCManagerW(name.empty() ? nullptr : name.c_str(), SERVICES_ACTIVE_DATABASEW, access);
  if (!opened) return FailWithLastError();
  *manager = handles_.Add(opened);
  return kErrorSuccess;
}

WinError Win32Services::OpenService(ScHandle manager, std::string_view name, std::uint32_t access,
                                    ScHandle* service) {
  *service = kNoScHandle;
  const auto native = handles_.Find(manager);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  // The service handle goes into the same table as the manager, so closing the manager leaves it
  // usable as far as the table is concerned.
  SC_HANDLE opened = ::OpenServiceW(static_cast<SC_HANDLE>(*native), Widen(name).c_str(), access);
  if (!opened) return FailWithLastError();
  *service = handles_.Add(opened);
  return kErrorSuccess;
}

WinError Win32Services::QueryStatus(ScHandle service, ServiceStatus* status) {
  const auto native = handles_.Find(service);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  SERVICE_STATUS current{};
  if (!::QueryServiceStatus(static_cast<SC_HANDLE>(*native), &current)) {
    return FailWithLastError();
  }
  status->serviceType = current.dwServiceType;
  // The native state number is cast directly, so the portable enum has to use the same values.
  status->state = static_cast<ServiceState>(current.dwCurrentState);
  status->waitHint = current.dwWaitHint;
  status->checkPoint = current.dwCheckPoint;
  return kErrorSuccess;
}

WinError Win32Services::QueryConfig(ScHandle service, ServiceConfig* config) {
  const auto native = handles_.Find(service);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  DWORD needed = 0;
  ::QueryServiceConfigW(static_cast<SC_HANDLE>(*native), nullptr, 0, &needed);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return FailWithLastError();
  // The configuration's strings point into this same buffer, so they are narrowed before it goes
  // out of scope.
  std::vector<std::uint8_t> buffer(needed);
  auto* native_config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
  if (!::QueryServiceConfigW(static_cast<SC_HANDLE>(*native), native_config, needed, &needed)) {
    return FailWithLastError();
  }
  config->serviceType = native_config->dwServiceType;
  config->startType = native_config->dwStartType;
  config->errorControl = native_config->dwErrorControl;
  config->binaryPath = Narrow(native_config->lpBinaryPathName);
  config->displayName = Narrow(native_config->lpDisplayName);
  return kErrorSuccess;
}

WinError Win32Services::Start(ScHandle service) {
  const auto native = handles_.Find(service);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  // The service is started with no arguments.
  return ::StartServiceW(static_cast<SC_HANDLE>(*native), 0, nullptr) ? kErrorSuccess
                                                                      : FailWithLastError();
}

WinError Win32Services::Close(ScHandle handle) {
  // The handle is taken out of the table before the native close, so it cannot be used again even
  // if closing fails.
  const auto native = handles_.Remove(handle);
  if (!native) return Fail(ERROR_INVALID_HANDLE);
  return ::CloseServiceHandle(static_cast<SC_HANDLE>(*native)) ? kErrorSuccess
                                                               : FailWithLastError();
}

}  // namespace lw::platform::win32
