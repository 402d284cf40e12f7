#include "app/cli/StoreLock.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "app/cli/CliContext.h"
#include "platform/HostFacilities.h"

namespace lw::app::cli {
namespace {

// Long enough for another runner's load, change and save of any store, and for a person to
// type a password while holding it.
constexpr std::uint32_t kWaitMilliseconds = 60 * 1000;

// One name per file however it is spelt: resolved, separators as dots (Windows mutex names
// take no backslash), letter case folded (Windows file names ignore it).
std::string MutexName(const std::filesystem::path& store) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(store, error);
  if (error) resolved = std::filesystem::absolute(store, error).lexically_normal();
  std::string name = "Linkwright.store." + resolved.generic_string();
  std::replace(name.begin(), name.end(), '/', '.');
  std::replace(name.begin(), name.end(), '\\', '.');
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

}  // namespace

StoreLock::StoreLock(const std::filesystem::path& store) {
  const std::shared_ptr<platform::System> system = platform::CreateHostSystem({});
  if (const platform::WinError error = system->CreateNamedMutex(MutexName(store), &mutex_))
    throw UsageError(store.string() + ": its lock cannot be made (" +
                     platform::WindowsErrorText(error) + "); nothing was changed");
  const platform::WinError waited = mutex_->Wait(kWaitMilliseconds);
  if (waited == platform::kErrorSuccess) return;
  mutex_.reset();
  throw UsageError(store.string() + ": another runner is changing it and did not finish within " +
                   std::to_string(kWaitMilliseconds / 1000) + " s; nothing was changed, try again");
}

StoreLock::~StoreLock() {
  if (mutex_) mutex_->Release();
}

}  // namespace lw::app::cli
