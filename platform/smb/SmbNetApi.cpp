/*
 * Serves NetApi for remote machines through SmbClient. Only the remote time of day goes over the
 * wire, through this thread's cached srvsvc channel. Every other call answers ERROR_NOT_SUPPORTED
 * or false without touching the network.
 */
#include "platform/smb/SmbNetApi.h"

#include "platform/smb/SmbPath.h"
#include "platform/smb/rpc/RpcChannel.h"
#include "platform/smb/rpc/Srvsvc.h"

namespace lw::platform::smb {
namespace {

class SmbNetApi final : public NetApi {
 public:
  explicit SmbNetApi(std::shared_ptr<SmbClient> client) : client_(std::move(client)) {}

  // Every function is there to call: what the backend does not serve answers with its own code
  // rather than the missing-library text, which would send the reader looking for a DLL.
  bool Has(std::string_view) override { return true; }
  // Reported as the library these functions belong to, although nothing is loaded from it.
  std::string LibraryName() override { return "netapi32.dll"; }

  WinError RemoteTOD(std::string_view server, TimeOfDayInfo* info) override {
    // Leading backslashes are stripped, so \\M and M name the same machine. An empty name is not
    // served here, and a malformed name answers as a network path that was not found.
    while (!server.empty() && server.front() == '\\')
      server.remove_prefix(1);
    if (server.empty()) return kErrorNotSupported;
    if (!IsValidMachineName(server)) return kErrorBadNetPath;
    rpc::RpcChannel* channel = nullptr;
    // Opens and binds the pipe only on this thread's first call for the machine; later calls reuse
    // the channel.
    if (WinError error = client_->Channel(server, "srvsvc", rpc::SrvsvcInterface(), &channel)) {
      return error;
    }
    return rpc::RemoteTimeOfDay(*channel, info);
  }

  WinError GetDCName(std::string_view, std::string_view, std::string*) override {
    return kErrorNotSupported;
  }
  WinError UserGetGroups(std::string_view, std::string_view, std::vector<std::string>*,
                         std::uint32_t*) override {
    return kErrorNotSupported;
  }
  WinError UserGetLocalGroups(std::string_view, std::string_view, std::vector<std::string>*,
                              std::uint32_t*) override {
    return kErrorNotSupported;
  }
  WinError WkstaTransportEnum(std::string_view, std::vector<TransportInfo>*) override {
    return kErrorNotSupported;
  }
  bool NetMessageText(WinError, std::string*) override { return false; }

 private:
  std::shared_ptr<SmbClient> client_;
};

}  // namespace

std::shared_ptr<NetApi> CreateSmbNetApi(std::shared_ptr<SmbClient> client) {
  return std::make_shared<SmbNetApi>(std::move(client));
}

}  // namespace lw::platform::smb
