#pragma once

#include "platform/api/Network.h"
#include "platform/win32/HandleTable.h"

namespace lw::platform::win32 {

/// The WNet functions of this logon session: the browse walk and authenticated connections.
class Win32Network : public Network {
 public:
  WinError OpenEnum(const NetResource* container, EnumHandle* handle) override;
  WinError EnumResource(EnumHandle handle, std::uint32_t count,
                        std::vector<NetResource>* entries) override;
  WinError CloseEnum(EnumHandle handle) override;
  WinError GetLastExtendedError(std::string* description, std::string* provider) override;
  WinError AddConnection(std::string_view remoteName, const std::string* password,
                         std::string_view user, std::uint32_t flags) override;
  WinError CancelConnection(std::string_view remoteName, std::uint32_t flags, bool force) override;
  WinError GetLanmanProviderName(std::string* name) override;

 private:
  HandleTable<void*> enums_;
};

}  // namespace lw::platform::win32
