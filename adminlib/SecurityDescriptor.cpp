#include "adminlib/SecurityDescriptor.h"

#include <algorithm>
#include <cctype>

namespace lw::adminlib {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, value);
  Put16(bytes, at + 2, value >> 16);
}

}  // namespace

TSelfRelativeSecurityDescriptorBuilder::TSelfRelativeSecurityDescriptorBuilder(
    platform::Platform& platform)
    : platform_(platform) {}

bool TSelfRelativeSecurityDescriptorBuilder::AddAllowed(std::string_view accountName,
                                                        std::uint32_t accessMask) {
  return Add(allowed_, accountName, accessMask);
}

bool TSelfRelativeSecurityDescriptorBuilder::AddDenied(std::string_view accountName,
                                                       std::uint32_t accessMask) {
  return Add(denied_, accountName, accessMask);
}

bool TSelfRelativeSecurityDescriptorBuilder::Add(std::vector<Entry>& list,
                                                 std::string_view accountName,
                                                 std::uint32_t accessMask) {
  for (const Entry& entry : list) {
    if (EqualsIgnoringCase(entry.accountName, accountName)) return false;
  }
  Entry entry{std::string(accountName), accessMask, {}};
  std::string domain;
  platform::SidNameUse use = platform::SidNameUse::Unknown;
  const platform::WinError error =
      platform_.security->LookupAccountName("", accountName, &entry.sid, &domain, &use);
  if (error != platform::kErrorSuccess) {
    lastError_ = error;
    return false;
  }
  list.push_back(std::move(entry));
  return true;
}

bool TSelfRelativeSecurityDescriptorBuilder::Build(std::vector<std::uint8_t>& descriptor,
                                                   std::uint32_t& size) const {
  descriptor.clear();
  size = 0;
  const std::size_t count = allowed_.size() + denied_.size();
  // The ACL is sized as InitializeAcl is given it: 16 bytes per entry plus the SIDs, which leaves
  // room to spare beyond the header and the entries themselves.
  std::size_t aclSize = 16 * count;
  for (const auto* list : {&allowed_, &denied_}) {
    for (const Entry& entry : *list)
      aclSize += entry.sid.size();
  }
  if (aclSize < kAclHeaderSize || aclSize > 0xFFFF) {
    lastError_ = platform::kErrorInsufficientBuffer;
    return false;
  }

  std::vector<std::uint8_t> bytes(kSelfRelativeHeaderSize + aclSize, 0);
  bytes[0] = kSecurityDescriptorRevision;
  Put16(bytes, 2, kSeSelfRelative | kSeDaclPresent);
  // Owner (4), group (8) and SACL (12) stay 0: none.
  Put32(bytes, 16, static_cast<std::uint32_t>(kSelfRelativeHeaderSize));

  const std::size_t acl = kSelfRelativeHeaderSize;
  bytes[acl] = kAclRevision;
  Put16(bytes, acl + 2, static_cast<std::uint32_t>(aclSize));
  Put16(bytes, acl + 4, static_cast<std::uint32_t>(count));
  std::size_t at = acl + kAclHeaderSize;
  auto addAces = [&](const std::vector<Entry>& list, std::uint8_t type) {
    for (const Entry& entry : list) {
      const std::size_t aceSize = 8 + entry.sid.size();
      bytes[at] = type;
      bytes[at + 1] = 0;  // no inheritance flags
      Put16(bytes, at + 2, static_cast<std::uint32_t>(aceSize));
      Put32(bytes, at + 4, entry.accessMask);
      std::copy(entry.sid.begin(), entry.sid.end(), bytes.begin() + static_cast<long>(at + 8));
      at += aceSize;
    }
  };
  addAces(allowed_, kAccessAllowedAceType);
  addAces(denied_, kAccessDeniedAceType);

  size = static_cast<std::uint32_t>(bytes.size());
  descriptor = std::move(bytes);
  return true;
}

}  // namespace lw::adminlib
