#include "adminlib/NetConnections.h"

#include <mutex>
#include <optional>

#include "adminlib/LastError.h"
#include "adminlib/MachineNames.h"
#include "adminlib/ProgramLog.h"

namespace lw::adminlib {
namespace {

constexpr platform::WinError kFirstNetworkCode = 2100;
// FormatMessageA into a buffer of 256 characters.
constexpr std::size_t kNetMessageBufferSize = 256;

bool IsTrailingJunk(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' || byte == 0x7F || c == '.';
}

// One connection attempt: the Windows code of WNetAddConnection2A.
platform::WinError AddConnection(platform::Platform& p, std::string_view machine,
                                 std::string_view user, std::string_view password,
                                 std::uint32_t flags) {
  std::string passwordText;
  const std::string* passwordArgument = &passwordText;
  if (password == kNoPasswordMarker) {
    passwordArgument = nullptr;
  } else if (password != kEmptyPasswordMarker) {
    passwordText.assign(password);
  }
  return p.network->AddConnection(ToUncMachineName(machine), passwordArgument, user, flags);
}

std::mutex providerMutex;
std::optional<std::string> providerName;

}  // namespace

bool AddNetworkConnection(platform::Platform& p, std::string_view machine, std::string_view user,
                          std::string_view password, std::uint32_t flags) {
  std::string errorText;
  return AddNetworkConnectionEx(p, machine, user, password, flags, errorText);
}

bool AddNetworkConnectionEx(platform::Platform& p, std::string_view machine, std::string_view user,
                            std::string_view password, std::uint32_t flags,
                            std::string& errorText) {
  errorText = platform::WindowsErrorText(platform::kErrorSuccess);
  const platform::WinError error = AddConnection(p, machine, user, password, flags);
  if (error == platform::kErrorSuccess) return true;
  platform::SetThreadLastError(error);
  // The text of this attempt, not re-read from the shared record: another worker may have
  // recorded its own failure in between.
  errorText = NetErrorText(p, error);
  SetLastErrorText(errorText, false, kVktErrorOwnText);
  return false;
}

bool CancelNetworkConnection(platform::Platform& p, std::string_view machine, bool force) {
  const platform::WinError error = p.network->CancelConnection(ToUncMachineName(machine), 0, force);
  if (error == platform::kErrorSuccess) return true;
  platform::SetThreadLastError(error);
  SetLastErrorCode(error);
  return false;
}

std::string NetErrorText(platform::Platform& p, platform::WinError code) {
  if (code < kFirstNetworkCode) return platform::WindowsErrorText(code);
  std::string text;
  if (!p.netApi || !p.netApi->NetMessageText(code, &text)) return "Unable to Load \"netmsg.dll\"";
  if (text.size() > kNetMessageBufferSize) text.resize(kNetMessageBufferSize);
  while (!text.empty() && IsTrailingJunk(text.back()))
    text.pop_back();
  return text;
}

std::string GetLanmanProviderName(platform::Platform& p) {
  std::lock_guard lock(providerMutex);
  if (!providerName) {
    std::string name;
    if (const platform::WinError error = p.network->GetLanmanProviderName(&name)) {
      platform::SetThreadLastError(error);
      LogApiError("WNetGetProviderName");
      name.clear();
    }
    providerName = std::move(name);
  }
  return *providerName;
}

void ResetLanmanProviderNameForTesting() {
  std::lock_guard lock(providerMutex);
  providerName.reset();
}

}  // namespace lw::adminlib
