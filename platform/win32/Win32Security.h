#pragma once

#include "platform/api/Security.h"

namespace lw::platform::win32 {

/// Account lookups and the primary domain, asked of this or another computer.
class Win32Security : public Security {
 public:
  WinError LookupAccountName(std::string_view system, std::string_view account,
                             std::vector<std::uint8_t>* sid, std::string* referencedDomain,
                             SidNameUse* use) override;
  WinError LookupAccountSid(std::string_view system, const std::vector<std::uint8_t>& sid,
                            std::string* name, std::string* domain, SidNameUse* use) override;
  WinError QueryPrimaryDomain(std::string_view system, PrimaryDomainInfo* info) override;
};

}  // namespace lw::platform::win32
