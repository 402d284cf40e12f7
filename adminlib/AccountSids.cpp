#include "adminlib/AccountSids.h"

#include <algorithm>
#include <cctype>

#include "adminlib/LastError.h"

namespace lw::adminlib {
namespace {

std::string Lowered(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

bool SidToText(const std::vector<std::uint8_t>& sid, std::string& text) {
  text.clear();
  const std::optional<platform::Sid> parsed = platform::Sid::FromBytes(sid);
  if (!parsed) {
    SetLastErrorText("Invalid SID Structure");
    return false;
  }
  const auto& authority = parsed->authority;
  const std::uint32_t low = (static_cast<std::uint32_t>(authority[2]) << 24) |
                            (static_cast<std::uint32_t>(authority[3]) << 16) |
                            (static_cast<std::uint32_t>(authority[4]) << 8) | authority[5];
  text = "S-" + std::to_string(parsed->revision) + "-" + std::to_string(low);
  for (std::uint32_t sub : parsed->subAuthorities)
    text += "-" + std::to_string(sub);
  return true;
}

bool IsUserSidText(std::string_view text, bool userAccountsOnly) {
  const std::string lower = Lowered(text);
  if (lower.find(".default") != std::string::npos || lower.find("classes") != std::string::npos ||
      !lower.starts_with("s-")) {
    return false;
  }
  const auto dashes = static_cast<long>(std::count(lower.begin(), lower.end(), '-')) - 2;
  return dashes >= (userAccountsOnly ? 5 : 1) && dashes <= 32;
}

bool GetAccountSid(platform::Platform& platform, std::string_view system, std::string_view account,
                   SidUseSet accepted, std::vector<std::uint8_t>& sid,
                   std::string& referencedDomain) {
  sid.clear();
  referencedDomain.clear();
  while (system.starts_with('\\'))
    system.remove_prefix(1);
  std::string machine(system);
  if (machine.empty() || machine == ".") {
    machine = platform.system->ComputerName();
    if (machine.empty()) return false;
  }
  const std::string qualified = machine + "\\" + std::string(account);

  struct Attempt {
    std::string_view system;
    std::string_view name;
    const char* wrongType;
  };
  const Attempt attempts[] = {
      {machine, account, "LookupAccountNamev1 returned the wrong type of SID"},
      {".", qualified, "LookupAccountNamev2 returned the wrong type of SID"},
      {machine, qualified, "LookupAccountNamev3 returned the wrong type of SID"},
  };
  for (std::size_t i = 0; i < std::size(attempts); ++i) {
    const Attempt& attempt = attempts[i];
    std::vector<std::uint8_t> found;
    std::string domain;
    platform::SidNameUse use = platform::SidNameUse::Unknown;
    // The platform answers the size query and the lookup of LookupAccountNameA in one call; a
    // failure is the size query's, which records nothing except on the last attempt.
    const platform::WinError error =
        platform.security->LookupAccountName(attempt.system, attempt.name, &found, &domain, &use);
    if (error != platform::kErrorSuccess) {
      if (i + 1 == std::size(attempts)) SetLastErrorCode(error);
      continue;
    }
    if ((accepted & SidUseBit(use)) == 0) {
      SetLastErrorText(attempt.wrongType);
      continue;
    }
    sid = std::move(found);
    referencedDomain = std::move(domain);
    return true;
  }
  return false;
}

bool GetUserSid(platform::Platform& platform, std::string_view domain, std::string_view user,
                std::string& sid) {
  sid.clear();
  std::vector<std::uint8_t> binary;
  std::string referencedDomain;
  if (!GetAccountSid(platform, domain, user, kSidUseUserAccounts, binary, referencedDomain)) {
    return false;
  }
  return SidToText(binary, sid);
}

}  // namespace lw::adminlib
