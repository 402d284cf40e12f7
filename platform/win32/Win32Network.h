#pragma once

#include <deque>
#include <memory>
#include <mutex>

#include "platform/api/Network.h"
#include "platform/win32/HandleTable.h"

namespace lw::platform::win32 {

/// The WNet functions of this logon session: the browse walk and authenticated connections.
class Win32Network : public Network {
 public:
  WinError OpenEnum(const NetResource* container, EnumHandle* handle) override;
  WinError EnumResource(EnumHandle handle, std::uint32_t count, std::uint32_t bufferSize,
                        std::vector<NetResource>* entries) override;
  WinError CloseEnum(EnumHandle handle) override;
  WinError GetLastExtendedError(std::string* description, std::string* provider) override;
  WinError AddConnection(std::string_view remoteName, const std::string* password,
                         std::string_view user, std::uint32_t flags) override;
  WinError CancelConnection(std::string_view remoteName, std::uint32_t flags, bool force) override;
  WinError GetLanmanProviderName(std::string* name) override;

 private:
  // One open walk: the native handle and the entries fetched that did not fit the caller's
  // buffer yet (the wide records are larger than the ANSI ones the caller's buffer is sized for).
  struct Walk {
    void* native = nullptr;
    std::deque<NetResource> pending;
    bool ended = false;
    std::mutex mutex;
  };
  /// Appends up to `count` entries of the native walk to `walk.pending`.
  static WinError Fetch(Walk& walk, std::uint32_t count);

  HandleTable<std::shared_ptr<Walk>> enums_;
};

}  // namespace lw::platform::win32
