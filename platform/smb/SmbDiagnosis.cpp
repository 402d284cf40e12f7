/*
 * Turns an ambiguous errno from a failed SMB request into a Win32 code by probing the machine
 * again: an IPC$ open, a name lookup, or stats of the share and the parent folder. Each probe
 * takes the request lock itself, so a caller must have released it first. Every case the probes do
 * not settle falls through to WinErrorFromSmbErrno.
 */
#include "platform/smb/SmbDiagnosis.h"

#include <libsmbclient.h>
#include <netdb.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <cerrno>

namespace lw::platform::smb {
namespace {

bool Resolves(const std::string& machine) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Any getaddrinfo failure counts as a name that does not resolve; the result list is freed only
  // when one was returned.
  if (::getaddrinfo(machine.c_str(), nullptr, &hints, &found) != 0) return false;
  ::freeaddrinfo(found);
  return true;
}

// 0 when the path exists, else the errno of the look.
int StatError(SmbClient& client, const UncPath& path) {
  SMBCCTX* context = client.Context();
  if (!context) return errno;
  struct stat info {};
  const std::string url = SmbUrl(path);
  auto serial = SmbClient::Serialize();
  return smbc_getFunctionStat(context)(context, url.c_str(), &info) == 0 ? 0 : errno;
}

}  // namespace

bool LogonRefused(SmbClient& client, const std::string& machine) {
  SMBCCTX* context = client.Context();
  if (!context) return false;
  // The server service's pipe is there on every machine that serves shares.
  const UncPath pipe{machine, "IPC$", "srvsvc"};
  const std::string url = SmbUrl(pipe);
  auto serial = SmbClient::Serialize();
  SMBCFILE* file = smbc_getFunctionOpen(context)(context, url.c_str(), O_RDWR, 0);
  if (file) {
    smbc_getFunctionClose(context)(context, file);
    return false;
  }
  // Only a refusal counts: a missing pipe or an unreachable machine is not reported as a failed
  // logon.
  return errno == EACCES || errno == EPERM;
}

WinError DiagnoseSmbFailure(SmbClient& client, int error, SmbCall call, const UncPath& path) {
  switch (error) {
    case EACCES:
    case EPERM:
      if (LogonRefused(client, path.machine)) return kErrorLogonFailure;
      break;
    case EINVAL:
      if (!Resolves(path.machine)) return kErrorBadNetPath;
      break;
    case ENOENT: {
      // Example: for an OpenFile of \\M\S\a\b.txt with folder a missing, the share stat succeeds
      // and the parent stat fails, so the result is ERROR_PATH_NOT_FOUND rather than
      // ERROR_FILE_NOT_FOUND.
      UncPath share = path;
      share.path.clear();
      if (StatError(client, share) == ENOENT) return kErrorBadNetName;
      if (call == SmbCall::CreateDirectory || call == SmbCall::FindFiles) return kErrorPathNotFound;
      if (!path.path.empty() && StatError(client, ParentOf(path)) != 0) return kErrorPathNotFound;
      return kErrorFileNotFound;
    }
    default:
      break;
  }
  return WinErrorFromSmbErrno(error, call);
}

}  // namespace lw::platform::smb
