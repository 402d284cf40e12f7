#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/api/Network.h"

namespace lw::discovery::test {

/// A browse walk that answers from a map of containers and fails where the test says. A
/// container's key: "" for the root, the provider's name, or "provider|domain".
class FakeBrowseNetwork : public platform::Network {
 public:
  std::map<std::string, std::vector<platform::NetResource>> children;
  std::map<std::string, platform::WinError> openErrors;
  std::map<std::string, platform::WinError> enumErrors;  // after the container's entries
  std::uint32_t entriesPerCall = 1000000;
  bool moreDataForever = false;  // every WNetEnumResource answers 234 without entries
  platform::WinError extendedResult = platform::kErrorSuccess;
  std::string extendedDescription;
  std::string extendedProvider;

  std::vector<platform::NetResource> openedContainers;  // "" remote name at the root
  std::vector<std::uint32_t> requestedCounts;
  std::vector<std::uint32_t> bufferSizes;
  int opened = 0;
  int closed = 0;

  static platform::NetResource Provider(const std::string& name) {
    return Resource(platform::kResourceDisplayTypeNetwork, name, name);
  }
  static platform::NetResource Domain(const std::string& provider, const std::string& name) {
    return Resource(platform::kResourceDisplayTypeDomain, name, provider);
  }
  static platform::NetResource Server(const std::string& provider, const std::string& name) {
    return Resource(platform::kResourceDisplayTypeServer, "\\\\" + name, provider);
  }

  static std::string KeyOf(const platform::NetResource* container) {
    if (!container) return "";
    if (container->displayType == platform::kResourceDisplayTypeDomain) {
      return container->provider + "|" + container->remoteName;
    }
    return container->provider;
  }

  platform::WinError OpenEnum(const platform::NetResource* container,
                              platform::EnumHandle* handle) override {
    openedContainers.push_back(container ? *container : platform::NetResource{});
    const std::string key = KeyOf(container);
    if (auto it = openErrors.find(key); it != openErrors.end()) return it->second;
    *handle = static_cast<platform::EnumHandle>(++opened);
    walks_[*handle] = Walk{key, 0};
    return platform::kErrorSuccess;
  }

  platform::WinError EnumResource(platform::EnumHandle handle, std::uint32_t count,
                                  std::uint32_t bufferSize,
                                  std::vector<platform::NetResource>* entries) override {
    requestedCounts.push_back(count);
    bufferSizes.push_back(bufferSize);
    auto it = walks_.find(handle);
    if (it == walks_.end()) return platform::kErrorInvalidHandle;
    if (moreDataForever) return platform::kErrorMoreData;
    Walk& walk = it->second;
    const auto& items = children[walk.key];
    if (walk.next >= items.size()) {
      auto error = enumErrors.find(walk.key);
      return error != enumErrors.end() ? error->second : platform::kErrorNoMoreItems;
    }
    for (std::uint32_t i = 0; i < entriesPerCall && walk.next < items.size(); ++i)
      entries->push_back(items[walk.next++]);
    return platform::kErrorSuccess;
  }

  platform::WinError CloseEnum(platform::EnumHandle handle) override {
    ++closed;
    return walks_.erase(handle) ? platform::kErrorSuccess : platform::kErrorInvalidHandle;
  }

  platform::WinError GetLastExtendedError(std::string* description,
                                          std::string* provider) override {
    *description = extendedDescription;
    *provider = extendedProvider;
    return extendedResult;
  }

  platform::WinError AddConnection(std::string_view, const std::string*, std::string_view,
                                   std::uint32_t) override {
    return platform::kErrorNotSupported;
  }
  platform::WinError CancelConnection(std::string_view, std::uint32_t, bool) override {
    return platform::kErrorNotSupported;
  }
  platform::WinError GetLanmanProviderName(std::string* name) override {
    *name = "Microsoft Windows Network";
    return platform::kErrorSuccess;
  }

 private:
  struct Walk {
    std::string key;
    std::size_t next = 0;
  };

  static platform::NetResource Resource(std::uint32_t displayType, std::string remoteName,
                                        std::string provider) {
    platform::NetResource resource;
    resource.scope = 2;
    resource.displayType = displayType;
    resource.usage = 2;
    resource.remoteName = std::move(remoteName);
    resource.provider = std::move(provider);
    return resource;
  }

  std::map<platform::EnumHandle, Walk> walks_;
};

}  // namespace lw::discovery::test
