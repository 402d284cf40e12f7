#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/WinError.h"

namespace lw::platform {

/// SID_NAME_USE.
enum class SidNameUse : std::uint32_t {
  User = 1,
  Group = 2,
  Domain = 3,
  Alias = 4,
  WellKnownGroup = 5,
  DeletedAccount = 6,
  Invalid = 7,
  Unknown = 8,
  Computer = 9,
};

/// A security identifier in the binary layout Windows uses: revision, sub-authority count,
/// six-byte big-endian identifier authority, then the sub-authorities little-endian.
struct Sid {
  std::uint8_t revision = 1;
  std::array<std::uint8_t, 6> authority{};
  std::vector<std::uint32_t> subAuthorities;

  std::vector<std::uint8_t> ToBytes() const;
  /// The binary form back; nullopt when the bytes are not a whole, valid SID.
  static std::optional<Sid> FromBytes(const std::vector<std::uint8_t>& bytes);
  /// "S-1-5-21-..." with a decimal authority (ConvertStringSidToSid); nullopt when malformed.
  static std::optional<Sid> Parse(std::string_view text);
  std::string ToString() const;
  bool operator==(const Sid&) const = default;
};

/// LSA's PolicyPrimaryDomainInformation.
struct PrimaryDomainInfo {
  std::string name;
  std::optional<Sid> sid;  // present for a domain member
};

/// Account lookups (LookupAccountNameA, LookupAccountSidA) and the LSA policy query. `system`
/// names the machine that does the lookup; empty or "." is the local computer.
class Security {
 public:
  virtual ~Security() = default;

  virtual WinError LookupAccountName(std::string_view system, std::string_view account,
                                     std::vector<std::uint8_t>* sid, std::string* referencedDomain,
                                     SidNameUse* use) = 0;
  virtual WinError LookupAccountSid(std::string_view system, const std::vector<std::uint8_t>& sid,
                                    std::string* name, std::string* domain, SidNameUse* use) = 0;
  /// LsaOpenPolicy + LsaQueryInformationPolicy(PolicyPrimaryDomainInformation) + LsaClose.
  /// Returns a Windows code (LsaNtStatusToWinError of the failing status).
  virtual WinError QueryPrimaryDomain(std::string_view system, PrimaryDomainInfo* info) = 0;
};

}  // namespace lw::platform
