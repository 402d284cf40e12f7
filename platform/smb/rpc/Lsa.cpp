#include "platform/smb/rpc/Lsa.h"

#include <optional>

namespace lw::platform::smb::rpc {
namespace {

enum Opnum : std::uint16_t {
  kClose = 0,
  kQueryInformationPolicy = 7,
  kLookupNames = 14,
  kLookupSids = 15,
  kOpenPolicy2 = 44,
};

constexpr std::uint32_t kPolicyViewLocalInformation = 0x0001;
constexpr std::uint32_t kPolicyLookupNames = 0x0800;
constexpr std::uint16_t kPolicyPrimaryDomainInformation = 3;
constexpr std::uint16_t kLookupWorkstation = 1;

// A SID as NDR carries it: its sub-authority count as the conformance, then the binary form.
void WriteSid(NdrWriter& out, const std::vector<std::uint8_t>& sid) {
  out.U32(sid.size() > 1 ? sid[1] : 0);
  out.Bytes(sid);
}

std::vector<std::uint8_t> ReadSid(NdrReader& in) {
  const std::uint32_t conformance = in.U32();
  std::vector<std::uint8_t> sid = in.Bytes(8);
  if (sid.size() != 8 || sid[1] != conformance || conformance > 15) {
    in.Bytes(in.remaining() + 1);  // fails the reader
    return {};
  }
  const std::vector<std::uint8_t> subAuthorities = in.Bytes(std::size_t{conformance} * 4);
  sid.insert(sid.end(), subAuthorities.begin(), subAuthorities.end());
  return sid;
}

std::vector<std::uint8_t> WithRid(std::vector<std::uint8_t> sid, std::uint32_t rid) {
  if (sid.size() < 8) return sid;
  ++sid[1];
  for (int shift = 0; shift < 32; shift += 8)
    sid.push_back(static_cast<std::uint8_t>(rid >> shift));
  return sid;
}

// The head of an RPC_UNICODE_STRING inside a structure; its buffer comes later.
struct StringHead {
  std::uint16_t length = 0;
  bool present = false;
};

StringHead ReadStringHead(NdrReader& in) {
  StringHead head;
  head.length = in.U16();
  in.U16();
  head.present = in.Pointer() != 0;
  return head;
}

std::string ReadStringBody(NdrReader& in, const StringHead& head) {
  if (!head.present) return {};
  std::string text = in.WideString();
  return text;
}

struct Domain {
  std::string name;
  std::vector<std::uint8_t> sid;
};

// The referenced domain list every lookup answers first.
std::vector<Domain> ReadReferencedDomains(NdrReader& in) {
  std::vector<Domain> domains;
  if (!in.Pointer()) return domains;
  const std::uint32_t entries = in.U32();
  const bool present = in.Pointer() != 0;
  in.U32();  // room
  if (!present) return domains;
  const std::uint32_t count = in.U32();
  if (count != entries || count > in.remaining() / 12) {
    in.Bytes(in.remaining() + 1);
    return domains;
  }
  std::vector<std::pair<StringHead, bool>> heads;
  for (std::uint32_t i = 0; i < count; ++i) {
    const StringHead head = ReadStringHead(in);
    heads.emplace_back(head, in.Pointer() != 0);
  }
  for (const auto& [head, hasSid] : heads) {
    Domain domain;
    domain.name = ReadStringBody(in, head);
    if (hasSid) domain.sid = ReadSid(in);
    domains.push_back(std::move(domain));
  }
  return domains;
}

}  // namespace

SyntaxId LsaInterface() {
  return SyntaxId::FromText("12345778-1234-abcd-ef00-0123456789ab", 0, 0);
}

WinError WinErrorFromNtStatus(std::uint32_t status) {
  switch (status) {
    case 0x00000000:
      return kErrorSuccess;
    case 0xC0000022:
      return kErrorAccessDenied;
    case 0xC0000073:
    case 0x00000107:  // some not mapped: of one name, none
      return kErrorNoneMapped;
    case 0xC0000078:
      return kErrorInvalidSid;
    case 0xC00000DF:
      return kErrorNoSuchDomain;
    case 0xC0000008:
      return kErrorInvalidHandle;
    case 0xC000000D:
      return kErrorInvalidParameter;
    case 0xC0000017:
      return kErrorNotEnoughMemory;
    default:
      return kErrorGenFailure;
  }
}

WinError LsaClient::OpenPolicy(std::uint32_t access, ContextHandle* policy) {
  NdrWriter out;
  out.Pointer(false);  // the machine the pipe leads to
  out.U32(24);         // object attributes: their size, then nothing set
  out.Pointer(false);
  out.Pointer(false);
  out.U32(0);
  out.Pointer(false);
  out.Pointer(false);
  out.U32(access);
  if (WinError error = channel_.Call(kOpenPolicy2, out.bytes(), &answer_)) return error;
  NdrReader in(answer_);
  *policy = in.Handle();
  const std::uint32_t status = in.U32();
  return in.ok() ? WinErrorFromNtStatus(status) : kErrorRpcBadStubData;
}

void LsaClient::ClosePolicy(ContextHandle* policy) {
  NdrWriter out;
  out.Handle(*policy);
  channel_.Call(kClose, out.bytes(), &answer_);
}

WinError LsaClient::QueryPrimaryDomain(PrimaryDomainInfo* info) {
  ContextHandle policy;
  if (WinError error = OpenPolicy(kPolicyViewLocalInformation, &policy)) return error;
  NdrWriter out;
  out.Handle(policy);
  out.U16(kPolicyPrimaryDomainInformation);
  const WinError error = channel_.Call(kQueryInformationPolicy, out.bytes(), &answer_);
  std::vector<std::uint8_t> answer = answer_;
  ClosePolicy(&policy);
  if (error) return error;
  NdrReader in(answer);
  *info = {};
  if (in.Pointer()) {
    in.U16();  // the union's arm: the class asked for
    const StringHead name = ReadStringHead(in);
    const bool hasSid = in.Pointer() != 0;
    info->name = ReadStringBody(in, name);
    if (hasSid) info->sid = Sid::FromBytes(ReadSid(in));
  }
  const std::uint32_t status = in.U32();
  return in.ok() ? WinErrorFromNtStatus(status) : kErrorRpcBadStubData;
}

WinError LsaClient::LookupName(std::string_view account, LsaTranslation* result) {
  ContextHandle policy;
  if (WinError error = OpenPolicy(kPolicyLookupNames, &policy)) return error;
  NdrWriter out;
  out.Handle(policy);
  out.U32(1);  // one name
  out.U32(1);  // the array of names
  const auto length = static_cast<std::uint16_t>(ToUtf16(account, false).size());
  out.U16(length);
  out.U16(length);
  out.Pointer(true);
  out.WideString(account, false);
  out.U32(0);  // no translations yet
  out.Pointer(false);
  out.U16(kLookupWorkstation);
  out.U32(0);
  const WinError error = channel_.Call(kLookupNames, out.bytes(), &answer_);
  std::vector<std::uint8_t> answer = answer_;
  ClosePolicy(&policy);
  if (error) return error;
  NdrReader in(answer);
  const std::vector<Domain> domains = ReadReferencedDomains(in);
  const std::uint32_t entries = in.U32();
  std::optional<std::pair<std::uint32_t, std::uint32_t>> found;  // rid, domain index
  if (in.Pointer()) {
    const std::uint32_t count = in.U32();
    for (std::uint32_t i = 0; i < count && i < entries && in.ok(); ++i) {
      const auto use = static_cast<SidNameUse>(in.U16());
      const std::uint32_t rid = in.U32();
      const std::uint32_t index = in.U32();
      if (i == 0) {
        result->use = use;
        found.emplace(rid, index);
      }
    }
  }
  in.U32();  // mapped count
  const std::uint32_t status = in.U32();
  if (!in.ok()) return kErrorRpcBadStubData;
  if (WinError mapped = WinErrorFromNtStatus(status)) return mapped;
  if (!found || found->second >= domains.size()) return kErrorNoneMapped;
  const Domain& domain = domains[found->second];
  result->domain = domain.name;
  result->name = std::string(account);
  result->sid = result->use == SidNameUse::Domain ? domain.sid : WithRid(domain.sid, found->first);
  return kErrorSuccess;
}

WinError LsaClient::LookupSid(const std::vector<std::uint8_t>& sid, LsaTranslation* result) {
  if (sid.size() < 8 || sid.size() != 8u + 4u * sid[1]) return kErrorInvalidSid;
  ContextHandle policy;
  if (WinError error = OpenPolicy(kPolicyLookupNames, &policy)) return error;
  NdrWriter out;
  out.Handle(policy);
  out.U32(1);  // one SID
  out.Pointer(true);
  out.U32(1);
  out.Pointer(true);
  WriteSid(out, sid);
  out.U32(0);  // no translations yet
  out.Pointer(false);
  out.U16(kLookupWorkstation);
  out.U32(0);
  const WinError error = channel_.Call(kLookupSids, out.bytes(), &answer_);
  std::vector<std::uint8_t> answer = answer_;
  ClosePolicy(&policy);
  if (error) return error;
  NdrReader in(answer);
  const std::vector<Domain> domains = ReadReferencedDomains(in);
  const std::uint32_t entries = in.U32();
  std::optional<std::uint32_t> domainIndex;
  if (in.Pointer()) {
    const std::uint32_t count = in.U32();
    std::vector<StringHead> heads;
    for (std::uint32_t i = 0; i < count && i < entries && in.ok(); ++i) {
      const auto use = static_cast<SidNameUse>(in.U16());
      heads.push_back(ReadStringHead(in));
      const std::uint32_t index = in.U32();
      if (i == 0) {
        result->use = use;
        domainIndex = index;
      }
    }
    for (std::size_t i = 0; i < heads.size(); ++i) {
      std::string name = ReadStringBody(in, heads[i]);
      if (i == 0) result->name = std::move(name);
    }
  }
  in.U32();  // mapped count
  const std::uint32_t status = in.U32();
  if (!in.ok()) return kErrorRpcBadStubData;
  if (WinError mapped = WinErrorFromNtStatus(status)) return mapped;
  if (domainIndex && *domainIndex < domains.size()) result->domain = domains[*domainIndex].name;
  result->sid = sid;
  return kErrorSuccess;
}

}  // namespace lw::platform::smb::rpc
