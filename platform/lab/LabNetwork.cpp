#include <algorithm>
#include <unordered_map>

#include "platform/lab/Lab.h"

namespace lw::platform::lab {
namespace {

// WNetGetLastError's record: per thread, as on Windows.
struct ExtendedError {
  std::string description;
  std::string provider;
};
thread_local ExtendedError lastExtended;

inline constexpr std::uint32_t kUsageConnectable = 0x1;
inline constexpr std::uint32_t kUsageContainer = 0x2;
inline constexpr std::uint32_t kScopeGlobalNet = 0x2;

// The server part of "\\SERVER\share".
std::string_view ServerOf(std::string_view remoteName) {
  while (!remoteName.empty() && remoteName.front() == '\\')
    remoteName.remove_prefix(1);
  return remoteName.substr(0, remoteName.find('\\'));
}

// The browse list (providers, their domains, the machines that show in each domain) and the
// network sessions of the process.
class LabNetwork final : public Network {
 public:
  explicit LabNetwork(std::shared_ptr<Lab> lab) : lab_(std::move(lab)) {}

  WinError OpenEnum(const NetResource* container, EnumHandle* handle) override {
    lab_->ReachBrowser();
    const BrowseFaultConfig* fault = FindFault(container);
    if (fault && fault->openError) return Fail(*fault, fault->openError, container);
    std::vector<NetResource> items;
    const LabConfig& config = lab_->config();
    if (!container) {
      for (const auto& provider : config.providers) {
        items.push_back(
            Resource(kResourceDisplayTypeNetwork, provider.name, provider.name, kUsageContainer));
      }
    } else if (container->displayType == kResourceDisplayTypeNetwork) {
      const ProviderConfig* provider = FindProvider(container->provider);
      if (!provider) return kErrorBadNetName;
      for (const auto& domain : provider->domains) {
        items.push_back(
            Resource(kResourceDisplayTypeDomain, domain, provider->name, kUsageContainer));
      }
    } else if (container->displayType == kResourceDisplayTypeDomain) {
      if (!lab_->accounts().Domain(container->remoteName)) return kErrorBadNetName;
      for (const auto& machine : config.machines) {
        if (!machine.browse || !regfile::NamesEqual(machine.domain, container->remoteName))
          continue;
        NetResource resource = Resource(kResourceDisplayTypeServer, "\\\\" + machine.name,
                                        container->provider, kUsageContainer);
        resource.comment = machine.comment;
        items.push_back(std::move(resource));
      }
    } else {
      return kErrorNotSupported;
    }
    std::lock_guard lock(mutex_);
    *handle = next_++;
    walks_.emplace(*handle, Walk{std::move(items), 0, fault && fault->enumError ? fault : nullptr,
                                 container ? container->provider : std::string()});
    return kErrorSuccess;
  }

  WinError EnumResource(EnumHandle handle, std::uint32_t count, std::uint32_t bufferSize,
                        std::vector<NetResource>* entries) override {
    std::unique_lock lock(mutex_);
    auto it = walks_.find(handle);
    if (it == walks_.end()) return kErrorInvalidHandle;
    Walk& walk = it->second;
    // The entries already fetched come from the local buffer; the rest cost a round trip.
    lock.unlock();
    lab_->ReachBrowser();
    lock.lock();
    std::size_t end = walk.items.size();
    if (walk.fault) {
      end = std::min<std::size_t>(end, walk.fault->afterEntries);
      if (walk.next >= end) {
        lastExtended = {walk.fault->extendedError, walk.fault->extendedProvider.empty()
                                                       ? walk.provider
                                                       : walk.fault->extendedProvider};
        return walk.fault->enumError;
      }
    }
    if (walk.next >= end) return kErrorNoMoreItems;
    std::uint32_t used = 0;
    for (std::uint32_t i = 0; i < count && walk.next < end; ++i) {
      const std::uint32_t size = NetResourceSize(walk.items[walk.next]);
      if (used + size > bufferSize) break;
      used += size;
      entries->push_back(walk.items[walk.next++]);
    }
    return used == 0 && count > 0 ? kErrorMoreData : kErrorSuccess;
  }

  WinError CloseEnum(EnumHandle handle) override {
    std::lock_guard lock(mutex_);
    return walks_.erase(handle) ? kErrorSuccess : kErrorInvalidHandle;
  }

  WinError GetLastExtendedError(std::string* description, std::string* provider) override {
    *description = lastExtended.description;
    *provider = lastExtended.provider;
    return kErrorSuccess;
  }

  WinError AddConnection(std::string_view remoteName, const std::string* password,
                         std::string_view user, std::uint32_t) override {
    return lab_->OpenSession(ServerOf(remoteName), user, password);
  }

  WinError CancelConnection(std::string_view remoteName, std::uint32_t, bool) override {
    return lab_->CloseSession(ServerOf(remoteName));
  }

  WinError GetLanmanProviderName(std::string* name) override {
    *name = "Microsoft Windows Network";
    return kErrorSuccess;
  }

 private:
  struct Walk {
    std::vector<NetResource> items;
    std::size_t next = 0;
    const BrowseFaultConfig* fault = nullptr;  // one with an enumeration error
    std::string provider;
  };

  // The fault of the container the walk opens: the provider list, a provider's domains or a
  // domain's machines.
  const BrowseFaultConfig* FindFault(const NetResource* container) const {
    for (const auto& fault : lab_->config().browseFaults) {
      if (!container) {
        if (!fault.provider) return &fault;
        continue;
      }
      if (!fault.provider || !regfile::NamesEqual(*fault.provider, container->provider)) continue;
      const bool domainLevel = container->displayType == kResourceDisplayTypeDomain;
      if (domainLevel != fault.domain.has_value()) continue;
      if (!domainLevel || regfile::NamesEqual(*fault.domain, container->remoteName)) return &fault;
    }
    return nullptr;
  }

  // A failing call: WNetGetLastError tells the fault's text on this thread afterwards.
  static WinError Fail(const BrowseFaultConfig& fault, WinError error,
                       const NetResource* container) {
    std::string provider = fault.extendedProvider;
    if (provider.empty() && container) provider = container->provider;
    lastExtended = {fault.extendedError, provider};
    return error;
  }

  static NetResource Resource(std::uint32_t displayType, std::string remoteName,
                              std::string provider, std::uint32_t usage) {
    NetResource resource;
    resource.scope = kScopeGlobalNet;
    resource.displayType = displayType;
    resource.usage = usage | (displayType == kResourceDisplayTypeServer ? kUsageConnectable : 0);
    resource.remoteName = std::move(remoteName);
    resource.provider = std::move(provider);
    return resource;
  }

  const ProviderConfig* FindProvider(std::string_view name) const {
    for (const auto& provider : lab_->config().providers) {
      if (regfile::NamesEqual(provider.name, name)) return &provider;
    }
    return nullptr;
  }

  std::shared_ptr<Lab> lab_;
  std::mutex mutex_;
  std::unordered_map<EnumHandle, Walk> walks_;
  EnumHandle next_ = 1;
};

}  // namespace

std::shared_ptr<Network> Lab::CreateNetwork() {
  return std::make_shared<LabNetwork>(shared_from_this());
}

}  // namespace lw::platform::lab
