#include "platform/smb/SmbClient.h"

#include <libsmbclient.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/smb/SmbErrors.h"
#include "platform/smb/SmbPipe.h"
#include "platform/smb/rpc/RpcChannel.h"

namespace lw::platform::smb {
namespace {

// libsmbclient keeps scratch memory for each call on one stack per process: its thread hook
// (smbc_thread_posix) that would make the stack per thread is not exported by current builds,
// and the hook's own once-initialisation never runs with POSIX threads. Two calls at once on
// different contexts would free each other's memory, so every request of the process goes
// through one lock (SmbClient::Serialize); what could hold it long, a connection to a machine
// that is down, is tried outside the lock first (SmbClient::Reach).
// Context start-up and the configuration it reads are process-wide too.
std::mutex serialMutex;

std::atomic<std::uint64_t> nextClientId{1};

// What the backend insists on, whatever the configuration files say: SMB2 or later for every
// connection, signed (IPC$ too, where the RPC traffic goes), names resolved by the system's
// resolver only (no broadcast, no NetBIOS).
constexpr const char* kRequiredSettings =
    "[global]\n"
    "  client min protocol = SMB2_02\n"
    "  client signing = required\n"
    "  client ipc signing = required\n"
    "  name resolve order = host\n"
    "  disable netbios = yes\n"
    "  log level = 0\n";

// Loads a configuration file into libsmbclient's global settings; the caller holds the lock.
void LoadConfiguration(SMBCCTX* context, const std::string& file) {
  if (smbc_setConfiguration(context, file.c_str()) != 0) {
    std::fprintf(stderr, "linkwright: cannot read the SMB client configuration %s\n", file.c_str());
  }
}

void LoadRequiredSettings(SMBCCTX* context) {
  const char* folder = std::getenv("TMPDIR");
  std::string path = std::string(folder && *folder ? folder : "/tmp") + "/linkwright-smb-XXXXXX";
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return;
  const std::size_t length = std::strlen(kRequiredSettings);
  const bool written = ::write(fd, kRequiredSettings, length) == static_cast<ssize_t>(length);
  ::close(fd);
  if (written) LoadConfiguration(context, name.data());
  ::unlink(name.data());
}

void CopyInto(const std::string& text, char* buffer, int size) {
  if (size <= 0) return;
  const std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

// Connects to the machine's SMB port within `milliseconds`; true when some address answers.
bool PortAnswers(const std::string& machine, int milliseconds) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(machine.c_str(), "445", &hints, &found) != 0) return false;
  bool answered = false;
  for (addrinfo* address = found; address && !answered; address = address->ai_next) {
    const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0) {
      answered = true;
    } else if (errno == EINPROGRESS) {
      pollfd wait{fd, POLLOUT, 0};
      int error = 0;
      socklen_t length = sizeof error;
      answered = ::poll(&wait, 1, milliseconds) == 1 &&
                 ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return answered;
}

void Authenticate(SMBCCTX* context, const char* server, const char* /*share*/, char* workgroup,
                  int workgroupSize, char* user, int userSize, char* password, int passwordSize) {
  auto* shared = static_cast<SmbClient::Shared*>(smbc_getOptionUserData(context));
  const std::optional<SmbCredential> credential =
      shared ? shared->CredentialFor(server ? server : "") : std::nullopt;
  if (!credential) return;  // Kerberos alone, or nothing: the logon fails
  CopyInto(credential->domain, workgroup, workgroupSize);
  CopyInto(credential->user, user, userSize);
  CopyInto(credential->password, password, passwordSize);
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The contexts of one thread, one per client, freed when the thread ends.
struct ThreadContexts {
  struct Entry {
    std::uint64_t clientId = 0;
    SMBCCTX* context = nullptr;
    std::shared_ptr<SmbClient::Shared> shared;  // the callback's state lives as long as the context
    // Bound RPC channels by upper-case machine and pipe; their pipes close before the context.
    std::map<std::pair<std::string, std::string>, std::unique_ptr<rpc::RpcChannel>> channels;
  };
  std::vector<Entry> entries;
  std::set<std::pair<std::uint64_t, std::string>> reached;  // client, upper-case machine

  ~ThreadContexts() {
    for (Entry& entry : entries)
      Free(entry);
  }

  static void Free(Entry& entry) {
    entry.channels.clear();
    if (!entry.context) return;
    std::lock_guard lock(serialMutex);
    smbc_free_context(entry.context, 1);
    entry.context = nullptr;
  }
};

thread_local ThreadContexts threadContexts;

SMBCCTX* MakeContext(SmbClient::Shared* shared) {
  std::lock_guard lock(serialMutex);
  static std::set<std::string> loadedFiles;
  SMBCCTX* context = smbc_new_context();
  if (!context) return nullptr;
  const SmbOptions& options = shared->options;
  // The settings are global: each file is read once, and the backend's own settings last.
  if (!options.configFile.empty() && loadedFiles.insert(options.configFile).second) {
    LoadConfiguration(context, options.configFile);
    loadedFiles.erase("");  // the required settings go on top again
  }
  if (loadedFiles.insert("").second) LoadRequiredSettings(context);

  smbc_setDebug(context, 0);
  smbc_setOptionDebugToStderr(context, 1);
  smbc_setTimeout(context, options.timeoutMilliseconds);
  smbc_setOptionNoAutoAnonymousLogin(context, 1);
  smbc_setOptionUseKerberos(context, options.useKerberos ? 1 : 0);
  smbc_setOptionFallbackAfterKerberos(context, options.useKerberos && options.fallbackToNtlm);
  smbc_setOptionUserData(context, shared);
  smbc_setFunctionAuthDataWithContext(context, Authenticate);
  if (smbc_setOptionProtocols(context, "SMB2_02", "SMB3") != 1 || !smbc_init_context(context)) {
    const int error = errno;
    smbc_free_context(context, 1);
    errno = error ? error : EINVAL;
    return nullptr;
  }
  return context;
}

}  // namespace

std::optional<SmbCredential> SmbClient::Shared::CredentialFor(std::string_view machine) {
  std::lock_guard lock(mutex);
  const auto found = machineCredentials.find(Upper(machine));
  if (found != machineCredentials.end()) return found->second;
  return options.credential;
}

SmbClient::SmbClient(SmbOptions options)
    : id_(nextClientId++), shared_(std::make_shared<Shared>()) {
  shared_->options = std::move(options);
}

SmbClient::~SmbClient() {
  auto& entries = threadContexts.entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->clientId == id_) {
      ThreadContexts::Free(*it);
      entries.erase(it);
      break;
    }
  }
}

SMBCCTX* SmbClient::Context() {
  for (const ThreadContexts::Entry& entry : threadContexts.entries) {
    if (entry.clientId == id_) return entry.context;
  }
  SMBCCTX* context = MakeContext(shared_.get());
  if (!context) return nullptr;
  threadContexts.entries.push_back({id_, context, shared_, {}});
  return context;
}

WinError SmbClient::Channel(std::string_view machine, const std::string& pipe,
                            const rpc::SyntaxId& interface, rpc::RpcChannel** channel) {
  *channel = nullptr;
  if (!Context()) return WinErrorFromSmbErrno(errno, SmbCall::OpenPipe);
  ThreadContexts::Entry* entry = nullptr;
  for (ThreadContexts::Entry& candidate : threadContexts.entries) {
    if (candidate.clientId == id_) entry = &candidate;
  }
  const std::pair<std::string, std::string> key{Upper(machine), pipe};
  auto found = entry->channels.find(key);
  if (found != entry->channels.end() && !found->second->broken()) {
    *channel = found->second.get();
    return kErrorSuccess;
  }
  if (found != entry->channels.end()) entry->channels.erase(found);
  std::unique_ptr<rpc::PipeTransport> transport;
  if (WinError error = OpenSmbPipe(*this, std::string(machine), pipe, &transport)) return error;
  auto bound = std::make_unique<rpc::RpcChannel>(std::move(transport));
  if (WinError error = bound->Bind(interface)) return error;
  *channel = bound.get();
  entry->channels[key] = std::move(bound);
  return kErrorSuccess;
}

WinError SmbClient::Reach(std::string_view machine) {
  const std::pair<std::uint64_t, std::string> key{id_, Upper(machine)};
  if (threadContexts.reached.count(key)) return kErrorSuccess;
  if (!PortAnswers(std::string(machine), shared_->options.timeoutMilliseconds)) {
    return kErrorBadNetPath;
  }
  threadContexts.reached.insert(key);
  return kErrorSuccess;
}

std::unique_lock<std::mutex> SmbClient::Serialize() {
  return std::unique_lock(serialMutex);
}

void SmbClient::SetMachineCredential(std::string_view machine, SmbCredential credential) {
  std::lock_guard lock(shared_->mutex);
  shared_->machineCredentials[Upper(machine)] = std::move(credential);
}

void SmbClient::ForgetMachineCredential(std::string_view machine) {
  std::lock_guard lock(shared_->mutex);
  shared_->machineCredentials.erase(Upper(machine));
}

}  // namespace lw::platform::smb
