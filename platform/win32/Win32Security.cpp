/*
 * Answers account and domain questions of this or a named computer, where an empty name or "."
 * means the local one. The account lookups use the sizing pattern: a first call with no buffers
 * only to learn the sizes, then a second call with buffers of those sizes. The primary domain
 * comes from the LSA policy object, opened for view access, queried, then freed and closed.
 */
#include "platform/win32/Win32Security.h"

#include "platform/win32/WinHeaders.h"

#include "platform/win32/WideText.h"

namespace lw::platform::win32 {
namespace {

// Empty and "." both name the local computer.
std::wstring SystemName(std::string_view system) {
  return system.empty() || system == "." ? std::wstring() : Widen(system);
}

// A null system name is what the Win32 and LSA calls take for the local computer.
const wchar_t* OrNull(const std::wstring& text) {
  return text.empty() ? nullptr : text.c_str();
}

}  // namespace

WinError Win32Security::LookupAccountName(std::string_view system, std::string_view account,
                                          std::vector<std::uint8_t>* sid,
                                          std::string* referencedDomain, SidNameUse* use) {
  const std::wstring wideSystem = SystemName(system);
  const std::wstring wideAccount = Widen(account);
  DWORD sidSize = 0, domainSize = 0;
  SID_NAME_USE kind = SidTypeUnknown;
  ::LookupAccountNameW(OrNull(wideSystem), wideAccount.c_str(), nullptr, &sidSize, nullptr,
                       &domainSize, &kind);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return FailWithLastError();
  std::vector<std::uint8_t> sidBuffer(sidSize);
  std::wstring domain(domainSize, L'\0');
  if (!::LookupAccountNameW(OrNull(wideSystem), wideAccount.c_str(), sidBuffer.data(), &sidSize,
                            domain.data(), &domainSize, &kind)) {
    return FailWithLastError();
  }
  // Trims the buffer to the SID's own length so the caller receives only the SID bytes.
  sidBuffer.resize(::GetLengthSid(sidBuffer.data()));
  *sid = std::move(sidBuffer);
  *referencedDomain = Narrow(domain.c_str());
  *use = static_cast<SidNameUse>(kind);
  return kErrorSuccess;
}

WinError Win32Security::LookupAccountSid(std::string_view system,
                                         const std::vector<std::uint8_t>& sid, std::string* name,
                                         std::string* domain, SidNameUse* use) {
  // A SID shorter than its own header says would be read past its end.
  if (!Sid::FromBytes(sid)) return Fail(ERROR_INVALID_SID);
  // The copy also guarantees the bytes cannot change under the call.
  std::vector<std::uint8_t> sidCopy = sid;  // the function takes a non-const SID
  const std::wstring wideSystem = SystemName(system);
  DWORD nameSize = 0, domainSize = 0;
  SID_NAME_USE kind = SidTypeUnknown;
  ::LookupAccountSidW(OrNull(wideSystem), sidCopy.data(), nullptr, &nameSize, nullptr, &domainSize,
                      &kind);
  // As in LookupAccountName, the first call only reports the sizes; an unmapped SID fails here.
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return FailWithLastError();
  std::wstring wideName(nameSize, L'\0'), wideDomain(domainSize, L'\0');
  if (!::LookupAccountSidW(OrNull(wideSystem), sidCopy.data(), wideName.data(), &nameSize,
                           wideDomain.data(), &domainSize, &kind)) {
    return FailWithLastError();
  }
  *name = Narrow(wideName.c_str());
  *domain = Narrow(wideDomain.c_str());
  *use = static_cast<SidNameUse>(kind);
  return kErrorSuccess;
}

WinError Win32Security::QueryPrimaryDomain(std::string_view system, PrimaryDomainInfo* info) {
  std::wstring wideSystem = SystemName(system);
  LSA_UNICODE_STRING systemName{};
  if (!wideSystem.empty()) {
    systemName.Buffer = wideSystem.data();
    // LSA string lengths are in bytes, not characters: "SRV" gives 3 * 2 = 6.
    systemName.Length = static_cast<USHORT>(wideSystem.size() * sizeof(wchar_t));
    systemName.MaximumLength = systemName.Length;
  }
  // The object attributes are unused by the call but must be zeroed.
  LSA_OBJECT_ATTRIBUTES attributes{};
  LSA_HANDLE policy = nullptr;
  NTSTATUS status = ::LsaOpenPolicy(wideSystem.empty() ? nullptr : &systemName, &attributes,
                                    POLICY_VIEW_LOCAL_INFORMATION, &policy);
  if (status != 0) return Fail(::LsaNtStatusToWinError(status));
  void* buffer = nullptr;
  status = ::LsaQueryInformationPolicy(policy, PolicyPrimaryDomainInformation, &buffer);
  if (status != 0) {
    ::LsaClose(policy);
    return Fail(::LsaNtStatusToWinError(status));
  }
  const auto* domain = static_cast<POLICY_PRIMARY_DOMAIN_INFO*>(buffer);
  info->name =
      Narrow(std::wstring_view(domain->Name.Buffer, domain->Name.Length / sizeof(wchar_t)));
  // Reset first so a domain without a SID never keeps a SID from an earlier query.
  info->sid.reset();
  if (domain->Sid) {
    const auto* bytes = static_cast<const std::uint8_t*>(domain->Sid);
    info->sid =
        Sid::FromBytes(std::vector<std::uint8_t>(bytes, bytes + ::GetLengthSid(domain->Sid)));
  }
  ::LsaFreeMemory(buffer);
  ::LsaClose(policy);
  return kErrorSuccess;
}

}  // namespace lw::platform::win32
