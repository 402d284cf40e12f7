#include "platform/smb/SmbServices.h"

#include "platform/smb/SmbPath.h"
#include "platform/smb/ThreadBoundHandles.h"
#include "platform/smb/rpc/RpcChannel.h"
#include "platform/smb/rpc/Svcctl.h"

namespace lw::platform::smb {
namespace {

using rpc::ContextHandle;
using rpc::SvcctlClient;

class SmbServices final : public Services {
 public:
  explicit SmbServices(std::shared_ptr<SmbClient> client) : client_(std::move(client)) {}

  WinError OpenManager(std::string_view machine, std::uint32_t access, ScHandle* manager) override {
    *manager = kNoScHandle;
    while (!machine.empty() && machine.front() == '\\')
      machine.remove_prefix(1);
    if (machine.empty()) return kErrorNotSupported;
    if (!IsValidMachineName(machine)) return kErrorBadNetPath;
    const std::string name(machine);
    rpc::RpcChannel* channel = nullptr;
    if (WinError error = client_->Channel(name, "svcctl", rpc::SvcctlInterface(), &channel)) {
      return error;
    }
    ContextHandle handle;
    if (WinError error = SvcctlClient(*channel).OpenManager(access, &handle)) return error;
    *manager = handles_.Add(name, handle);
    return kErrorSuccess;
  }

  WinError OpenService(ScHandle manager, std::string_view name, std::uint32_t access,
                       ScHandle* service) override {
    *service = kNoScHandle;
    Bound bound;
    if (WinError error = Find(manager, &bound)) return error;
    ContextHandle handle;
    if (WinError error =
            SvcctlClient(*bound.channel).OpenService(bound.entry.handle, name, access, &handle)) {
      return error;
    }
    *service = handles_.Add(bound.entry.machine, handle);
    return kErrorSuccess;
  }

  WinError QueryStatus(ScHandle service, ServiceStatus* status) override {
    Bound bound;
    if (WinError error = Find(service, &bound)) return error;
    return SvcctlClient(*bound.channel).QueryStatus(bound.entry.handle, status);
  }

  WinError QueryConfig(ScHandle service, ServiceConfig* config) override {
    Bound bound;
    if (WinError error = Find(service, &bound)) return error;
    return SvcctlClient(*bound.channel).QueryConfig(bound.entry.handle, config);
  }

  WinError Start(ScHandle service) override {
    Bound bound;
    if (WinError error = Find(service, &bound)) return error;
    return SvcctlClient(*bound.channel).Start(bound.entry.handle);
  }

  WinError Close(ScHandle handle) override {
    Bound bound;
    if (WinError error = Find(handle, &bound)) return error;
    handles_.Remove(handle);
    return SvcctlClient(*bound.channel).Close(&bound.entry.handle);
  }

 private:
  struct Bound {
    ThreadBoundHandles::Entry entry;
    rpc::RpcChannel* channel = nullptr;
  };

  WinError Find(ScHandle handle, Bound* bound) {
    if (WinError error = handles_.Find(handle, &bound->entry)) return error;
    return client_->Channel(bound->entry.machine, "svcctl", rpc::SvcctlInterface(),
                            &bound->channel);
  }

  std::shared_ptr<SmbClient> client_;
  ThreadBoundHandles handles_;
};

}  // namespace

std::shared_ptr<Services> CreateSmbServices(std::shared_ptr<SmbClient> client) {
  return std::make_shared<SmbServices>(std::move(client));
}

}  // namespace lw::platform::smb
