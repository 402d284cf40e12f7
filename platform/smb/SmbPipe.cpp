#include "platform/smb/SmbPipe.h"

#include <fcntl.h>
#include <libsmbclient.h>

#include <cerrno>
#include <thread>

#include "platform/smb/SmbDiagnosis.h"

namespace lw::platform::smb {
namespace {

class SmbPipeTransport final : public rpc::PipeTransport {
 public:
  SmbPipeTransport(SMBCCTX* context, SMBCFILE* file)
      : context_(context), file_(file), owner_(std::this_thread::get_id()) {}
  ~SmbPipeTransport() override {
    if (std::this_thread::get_id() != owner_) return;
    auto serial = SmbClient::Serialize();
    smbc_getFunctionClose(context_)(context_, file_);
  }

  WinError Write(std::span<const std::uint8_t> bytes) override {
    if (std::this_thread::get_id() != owner_) return kErrorInvalidHandle;
    auto serial = SmbClient::Serialize();
    const ssize_t wrote =
        smbc_getFunctionWrite(context_)(context_, file_, bytes.data(), bytes.size());
    if (wrote < 0) return WinErrorFromSmbErrno(errno, SmbCall::Write);
    return static_cast<std::size_t>(wrote) == bytes.size() ? kErrorSuccess : kErrorWriteFault;
  }

  WinError Read(std::span<std::uint8_t> buffer) override {
    if (std::this_thread::get_id() != owner_) return kErrorInvalidHandle;
    auto serial = SmbClient::Serialize();
    std::size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t got = smbc_getFunctionRead(context_)(context_, file_, buffer.data() + done,
                                                         buffer.size() - done);
      if (got < 0) return WinErrorFromSmbErrno(errno, SmbCall::Read);
      if (got == 0) return kErrorRpcCallFailed;  // the server closed the pipe mid-answer
      done += static_cast<std::size_t>(got);
    }
    return kErrorSuccess;
  }

 private:
  SMBCCTX* context_;
  SMBCFILE* file_;
  std::thread::id owner_;
};

}  // namespace

WinError OpenSmbPipe(SmbClient& client, const std::string& machine, const std::string& pipe,
                     std::unique_ptr<rpc::PipeTransport>* transport) {
  if (!IsValidMachineName(machine)) return kErrorBadNetPath;
  if (WinError error = client.Reach(machine)) return error;
  SMBCCTX* context = client.Context();
  if (!context) return WinErrorFromSmbErrno(errno, SmbCall::OpenPipe);
  const UncPath path{machine, "IPC$", pipe};
  int error = 0;
  SMBCFILE* file = nullptr;
  {
    auto serial = SmbClient::Serialize();
    const std::string url = SmbUrl(path);
    file = smbc_getFunctionOpen(context)(context, url.c_str(), O_RDWR, 0);
    error = errno;
  }
  if (!file) {
    if (error == ENOENT) return kErrorRpcServerUnavailable;
    if ((error == EACCES || error == EPERM) && LogonRefused(client, machine)) {
      return kErrorLogonFailure;
    }
    return WinErrorFromSmbErrno(error, SmbCall::OpenPipe);
  }
  *transport = std::make_unique<SmbPipeTransport>(context, file);
  return kErrorSuccess;
}

}  // namespace lw::platform::smb
