#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/Services.h"
#include "platform/api/WinError.h"
#include "platform/smb/rpc/Ndr.h"
#include "platform/smb/rpc/RpcChannel.h"

namespace lw::platform::smb::rpc {

/// The service control manager's interface (svcctl, on the pipe of the same name).
SyntaxId SvcctlInterface();

/// The svcctl operations over a bound channel, encoded by hand; answers as WinregClient's do.
class SvcctlClient {
 public:
  explicit SvcctlClient(RpcChannel& channel) : channel_(channel) {}

  WinError OpenManager(std::uint32_t access, ContextHandle* manager);
  WinError OpenService(const ContextHandle& manager, std::string_view name, std::uint32_t access,
                       ContextHandle* service);
  WinError QueryStatus(const ContextHandle& service, ServiceStatus* status);
  WinError QueryConfig(const ContextHandle& service, ServiceConfig* config);
  WinError Start(const ContextHandle& service);
  WinError Close(ContextHandle* handle);

 private:
  RpcChannel& channel_;
  std::vector<std::uint8_t> answer_;
};

}  // namespace lw::platform::smb::rpc
