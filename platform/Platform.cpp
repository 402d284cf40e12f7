#include "platform/Platform.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "platform/lab/Lab.h"
#include "platform/posix/PosixFiles.h"
#include "platform/posix/PosixIcmp.h"
#include "platform/posix/PosixResolver.h"
#include "platform/posix/PosixSystem.h"
#include "platform/posix/SodiumSecrets.h"
#include "platform/regfile/RegFilePreferences.h"
#include "platform/shelllink/FileShellLink.h"

namespace lw::platform {
namespace {

std::mutex defaultMutex;
std::shared_ptr<Platform> defaultPlatform;

std::filesystem::path FromEnvironment(const char* variable, const char* homeRelative) {
  if (const char* value = std::getenv(variable); value && *value) {
    return std::filesystem::path(value) / "linkwright";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / homeRelative / "linkwright";
}

}  // namespace

std::filesystem::path UserConfigFolder() {
  return FromEnvironment("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path UserDataFolder() {
  return FromEnvironment("XDG_DATA_HOME", ".local/share");
}

std::shared_ptr<Platform> CreatePlatform(const PlatformOptions& options) {
  auto platform = std::make_shared<Platform>();
  auto hostFiles = std::make_shared<posix::PosixFiles>();
  auto hostSystem = std::make_shared<posix::PosixSystem>(options.commandLine);
  platform->files = hostFiles;
  platform->system = hostSystem;
  platform->icmp = std::make_shared<posix::PosixIcmp>();
  platform->resolver = std::make_shared<posix::PosixResolver>();
  const std::filesystem::path configFolder = options.configFolder.empty()
                                                 ? UserConfigFolder()
                                                 : std::filesystem::path(options.configFolder);
  platform->preferences = std::make_shared<regfile::RegFilePreferences>(configFolder);
  platform->secrets = std::make_shared<posix::SodiumSecrets>(configFolder);

  std::string labFolder = options.labFolder;
  if (labFolder.empty()) {
    if (const char* fromEnvironment = std::getenv("LINKWRIGHT_LAB")) labFolder = fromEnvironment;
  }
  if (!labFolder.empty()) {
    std::shared_ptr<lab::Lab> lab = lab::Lab::Load(labFolder);  // LabError says what is wrong
    platform->lab = lab;
    platform->registry = lab->CreateRegistry();
    platform->files = lab->CreateFiles(hostFiles);
    platform->system = lab->CreateSystem(hostSystem);
    platform->security = lab->CreateSecurity();
    platform->services = lab->CreateServices();
    platform->network = lab->CreateNetwork();
    platform->netApi = lab->CreateNetApi();
    platform->wmi = lab->CreateWmi();
    if (lab->config().pingBackend == lab::PingBackend::Lab) {
      platform->icmp = lab->CreateIcmp();
      platform->resolver = lab->CreateResolver();
    }
  }
  // Links are written through whichever Files runs, so the lab's shares receive them too.
  platform->shellLink = std::make_shared<shelllink::FileShellLink>(platform->files);
  return platform;
}

Platform& DefaultPlatform() {
  std::lock_guard lock(defaultMutex);
  if (!defaultPlatform) throw std::logic_error("the platform was not chosen at start");
  return *defaultPlatform;
}

void SetDefaultPlatform(std::shared_ptr<Platform> platform) {
  std::lock_guard lock(defaultMutex);
  defaultPlatform = std::move(platform);
}

}  // namespace lw::platform
