#include "platform/Platform.h"

#include <mutex>
#include <stdexcept>

namespace lw::platform {
namespace {

std::mutex defaultMutex;
std::shared_ptr<Platform> defaultPlatform;

}  // namespace

std::shared_ptr<Platform> CreatePlatform(const PlatformOptions&) {
  return std::make_shared<Platform>();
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
