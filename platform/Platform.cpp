/*
 * Builds the Platform in layers. The host's facilities come first. Then either the SMB backend
 * replaces the remote ones and the function returns, or a lab, when one is named, replaces them.
 * The process-wide default is kept behind a mutex, and DefaultPlatform throws until
 * SetDefaultPlatform has stored one.
 */
#include "platform/Platform.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "platform/HostFacilities.h"
#include "platform/lab/Lab.h"
#include "platform/shelllink/FileShellLink.h"
#if LINKWRIGHT_HAVE_SMB
#include "platform/smb/SmbPlatform.h"
#endif

namespace lw::platform {
namespace {

// Every read and write of defaultPlatform takes this lock.
std::mutex defaultMutex;
std::shared_ptr<Platform> defaultPlatform;

}  // namespace

std::shared_ptr<Platform> CreatePlatform(const PlatformOptions& options) {
  auto platform = std::make_shared<Platform>();
  const std::filesystem::path configFolder = options.configFolder.empty()
                                                 ? UserConfigFolder()
                                                 : std::filesystem::path(options.configFolder);
  AddHostFacilities(*platform, configFolder, options.commandLine);

  // Choosing SMB returns before the lab is looked at, so a lab folder or LINKWRIGHT_LAB is then
  // ignored.
  if (options.smb) {
#if LINKWRIGHT_HAVE_SMB
    smb::AddSmbFacilities(*platform, *options.smb);
    // Links are written through the backend's files, so the machines' shares receive them.
    platform->shellLink = std::make_shared<shelllink::FileShellLink>(platform->files);
    return platform;
#else
    throw std::runtime_error("the SMB backend is not built on this system (no libsmbclient)");
#endif
  }

  // An explicit lab folder wins over the environment variable.
  std::string labFolder = options.labFolder;
  if (labFolder.empty()) {
    if (const char* fromEnvironment = std::getenv("LINKWRIGHT_LAB")) labFolder = fromEnvironment;
  }
  if (!labFolder.empty()) {
    std::shared_ptr<lab::Lab> lab = lab::Lab::Load(labFolder);  // LabError says what is wrong
    platform->lab = lab;
    platform->registry = lab->CreateRegistry();
    // The lab's files and system are made from the host's ones, which they receive. The other
    // remote facilities are replaced outright.
    platform->files = lab->CreateFiles(platform->files);
    platform->system = lab->CreateSystem(platform->system);
    platform->security = lab->CreateSecurity();
    platform->services = lab->CreateServices();
    platform->network = lab->CreateNetwork();
    platform->netApi = lab->CreateNetApi();
    platform->wmi = lab->CreateWmi();
    // Ping and name lookup stay the host's unless the lab's ping backend is the lab.
    if (lab->config().pingBackend == lab::PingBackend::Lab) {
      platform->icmp = lab->CreateIcmp();
      platform->resolver = lab->CreateResolver();
    }
    // Links are written through the lab's files, so its shares receive them too.
    platform->shellLink = std::make_shared<shelllink::FileShellLink>(platform->files);
  }
  return platform;
}

Platform& DefaultPlatform() {
  std::lock_guard lock(defaultMutex);
  // Nothing is created on demand; a start that never called SetDefaultPlatform fails here with
  // std::logic_error.
  if (!defaultPlatform) throw std::logic_error("the platform was not chosen at start");
  return *defaultPlatform;
}

void SetDefaultPlatform(std::shared_ptr<Platform> platform) {
  std::lock_guard lock(defaultMutex);
  defaultPlatform = std::move(platform);
}

}  // namespace lw::platform
