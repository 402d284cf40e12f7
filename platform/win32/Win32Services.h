#pragma once

#include "platform/api/Services.h"
#include "platform/win32/HandleTable.h"

namespace lw::platform::win32 {

/// The service control manager of this or another computer (the wide SCM functions).
class Win32Services : public Services {
 public:
  WinError OpenManager(std::string_view machine, std::uint32_t access, ScHandle* manager) override;
  WinError OpenService(ScHandle manager, std::string_view name, std::uint32_t access,
                       ScHandle* service) override;
  WinError QueryStatus(ScHandle service, ServiceStatus* status) override;
  WinError QueryConfig(ScHandle service, ServiceConfig* config) override;
  WinError Start(ScHandle service) override;
  WinError Close(ScHandle handle) override;

 private:
  HandleTable<void*> handles_;
};

}  // namespace lw::platform::win32
