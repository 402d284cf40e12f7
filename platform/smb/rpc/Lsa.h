#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/Security.h"
#include "platform/api/WinError.h"
#include "platform/smb/rpc/Ndr.h"
#include "platform/smb/rpc/RpcChannel.h"

namespace lw::platform::smb::rpc {

/// The local security authority's interface (lsarpc, on the pipe of the same name).
SyntaxId LsaInterface();

/// The Windows code for an NTSTATUS of the LSA (LsaNtStatusToWinError for the statuses the
/// lookups meet).
WinError WinErrorFromNtStatus(std::uint32_t status);

/// One name or SID as a lookup translated it.
struct LsaTranslation {
  std::vector<std::uint8_t> sid;  // the binary SID
  std::string name;
  std::string domain;
  SidNameUse use = SidNameUse::Unknown;
};

/// The lsarpc operations over a bound channel, encoded by hand: each opens the policy, asks and
/// closes it again. Answers as WinregClient's do, NTSTATUS turned into Windows codes.
class LsaClient {
 public:
  explicit LsaClient(RpcChannel& channel) : channel_(channel) {}

  WinError QueryPrimaryDomain(PrimaryDomainInfo* info);
  WinError LookupName(std::string_view account, LsaTranslation* result);
  WinError LookupSid(const std::vector<std::uint8_t>& sid, LsaTranslation* result);

 private:
  WinError OpenPolicy(std::uint32_t access, ContextHandle* policy);
  void ClosePolicy(ContextHandle* policy);

  RpcChannel& channel_;
  std::vector<std::uint8_t> answer_;
};

}  // namespace lw::platform::smb::rpc
