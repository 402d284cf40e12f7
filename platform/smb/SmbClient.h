#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/api/WinError.h"

// The libsmbclient context type; its header stays inside the backend.
struct _SMBCCTX;
using SMBCCTX = struct _SMBCCTX;

namespace lw::platform::smb {

namespace rpc {
class RpcChannel;
struct SyntaxId;
}  // namespace rpc

/// Who the backend logs on as: a domain (or workgroup, or the machine's own name), a user and a
/// password. The password never leaves the process.
struct SmbCredential {
  std::string domain;
  std::string user;
  std::string password;
};

struct SmbOptions {
  /// The identity of every connection a machine has no credential of its own for.
  std::optional<SmbCredential> credential;
  /// Log on with the user's Kerberos ticket (its default ticket cache) instead of NTLM.
  bool useKerberos = false;
  /// With Kerberos: fall back to NTLM with `credential` when Kerberos fails.
  bool fallbackToNtlm = false;
  /// A client configuration file read before the backend's own settings (which win): the realm
  /// for Kerberos, or a test network's client configuration. Empty: none.
  std::string configFile;
  /// How long one request may wait for its answer.
  int timeoutMilliseconds = 20000;
};

/// The libsmbclient side of the backend. A context must not be shared between threads, so each
/// thread that calls gets a context of its own on its first call, kept until the thread ends (a
/// worker keeps one SMB session per machine for its whole pipeline) or the client is destroyed
/// on that thread. Contexts are made and freed under one process-wide lock: libsmbclient's
/// start-up reads its global configuration. Every connection is SMB2 or later, signed, and made
/// without broadcast name lookups.
class SmbClient {
 public:
  explicit SmbClient(SmbOptions options);
  ~SmbClient();
  SmbClient(const SmbClient&) = delete;
  SmbClient& operator=(const SmbClient&) = delete;

  /// This thread's context, made on its first call; null (errno set) when libsmbclient cannot
  /// start.
  SMBCCTX* Context();

  /// This thread's channel to `interface` on the machine's pipe `pipe`, opened and bound on
  /// first use and kept for the thread's life (one pipe and one bind per interface and machine
  /// for a worker's whole pipeline); a channel that broke is opened again.
  WinError Channel(std::string_view machine, const std::string& pipe,
                   const rpc::SyntaxId& interface, rpc::RpcChannel** channel);

  /// Whether `machine` answers on the SMB port (tried once per thread and machine, outside the
  /// request lock, so a machine that is down never holds the other threads' requests for the
  /// whole time-out). ERROR_BAD_NETPATH when it does not, as Windows says for a machine it cannot
  /// reach or a name it cannot resolve.
  WinError Reach(std::string_view machine);

  /// Held around every libsmbclient request: the library keeps per-call state for the whole
  /// process, so one request runs at a time (see SmbClient.cpp).
  static std::unique_lock<std::mutex> Serialize();

  /// The identity for connections to `machine` from now on, for every thread (an authenticated
  /// connection with other credentials, as WNetAddConnection2 makes one for the whole logon
  /// session). Contexts that hold a connection to the machine already keep it.
  void SetMachineCredential(std::string_view machine, SmbCredential credential);
  void ForgetMachineCredential(std::string_view machine);

  /// The state the authentication callback reads, shared with every context made for this
  /// client (a context may outlive the client on a thread that has not ended yet).
  struct Shared {
    SmbOptions options;
    std::mutex mutex;
    std::map<std::string, SmbCredential> machineCredentials;  // upper-case machine names

    /// The credential for `machine`: its own, else the default one; none when there is neither.
    std::optional<SmbCredential> CredentialFor(std::string_view machine);
  };

 private:
  std::uint64_t id_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace lw::platform::smb
