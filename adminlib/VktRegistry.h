#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "adminlib/Registry.h"
#include "platform/Platform.h"

namespace lw::adminlib {

/// The registry object of the library: the root key can be connected to another machine's
/// registry, and its reads record failures in the last-error record instead of throwing. A
/// connection is closed when the object goes, so a caller that frees it "with disconnect" simply
/// lets it go.
class TVktRegistry : public TRegistry {
 public:
  explicit TVktRegistry(platform::Platform& platform,
                        std::uint32_t access = platform::kKeyAllAccess);

  /// Closes the current key, then a root key connected to another machine (the root becomes
  /// none).
  virtual void Disconnect();
  /// Connects the root key to `machine`'s registry (the two-backslash form); the local machine
  /// needs no connection. A failure records the Windows code and yields false.
  bool Connect(std::string_view machine);
  /// The Windows code of the last Connect that failed (0 after one that worked).
  platform::WinError ConnectError() const { return connectError_; }
  /// The text of a REG_SZ or REG_EXPAND_SZ value. False when the value is missing; an existing
  /// empty value gives true and "". Another type records a text and yields false.
  bool ReadStringEx(std::string_view name, std::string& value);
  /// The REG_DWORD value. False when missing; another type records a text and yields false.
  bool ReadIntegerEx(std::string_view name, std::int32_t& value);
  /// OpenKey that answers the Windows code (0 = success) and creates missing keys with the given
  /// security when `create` is set and the key is not empty.
  platform::WinError OpenKeyWithSecurity(std::string_view key, bool create,
                                         const platform::SecurityAttributes* security);

 private:
  platform::Platform& platform_;
  platform::WinError connectError_ = platform::kErrorSuccess;
};

}  // namespace lw::adminlib
