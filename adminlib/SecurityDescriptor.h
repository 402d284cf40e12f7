#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace lw::adminlib {

/// Builds a self-relative security descriptor whose DACL allows (and denies) local accounts the
/// access masks given; owner and group are left to the system's defaults. The bytes are the
/// layout Windows uses (SECURITY_DESCRIPTOR_RELATIVE, ACL, ACCESS_ALLOWED_ACE /
/// ACCESS_DENIED_ACE), so they can be handed to any call that takes SECURITY_ATTRIBUTES.
class TSelfRelativeSecurityDescriptorBuilder {
 public:
  explicit TSelfRelativeSecurityDescriptorBuilder(platform::Platform& platform);

  /// Looks the account up on the local computer and adds it; false when the name is already in
  /// the list (ignoring case) or cannot be found.
  bool AddAllowed(std::string_view accountName, std::uint32_t accessMask);
  bool AddDenied(std::string_view accountName, std::uint32_t accessMask);

  /// The descriptor: allowed entries in the order added, then denied ones. False when there is
  /// no entry (an ACL of no size cannot be made).
  bool Build(std::vector<std::uint8_t>& descriptor, std::uint32_t& size) const;

  /// The Windows code of the last failure (a lookup or the build).
  platform::WinError LastError() const { return lastError_; }

 private:
  struct Entry {
    std::string accountName;
    std::uint32_t accessMask = 0;
    std::vector<std::uint8_t> sid;
  };

  bool Add(std::vector<Entry>& list, std::string_view accountName, std::uint32_t accessMask);

  platform::Platform& platform_;
  std::vector<Entry> allowed_;
  std::vector<Entry> denied_;
  mutable platform::WinError lastError_ = platform::kErrorSuccess;
};

// The constants of the binary layout.
inline constexpr std::uint8_t kSecurityDescriptorRevision = 1;
inline constexpr std::uint16_t kSeDaclPresent = 0x0004;
inline constexpr std::uint16_t kSeSelfRelative = 0x8000;
inline constexpr std::uint8_t kAclRevision = 2;
inline constexpr std::uint8_t kAccessAllowedAceType = 0;
inline constexpr std::uint8_t kAccessDeniedAceType = 1;
inline constexpr std::size_t kSelfRelativeHeaderSize = 20;
inline constexpr std::size_t kAclHeaderSize = 8;

}  // namespace lw::adminlib
