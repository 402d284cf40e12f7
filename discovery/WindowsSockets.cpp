#include "discovery/WindowsSockets.h"

#include <utility>

#include "adminlib/ProgramLog.h"
#include "adminlib/TextFormat.h"

namespace lw::discovery {
namespace {

inline constexpr std::uint16_t kWinsockVersion11 = 0x0101;

constexpr std::pair<std::uint32_t, const char*> kStartupTexts[] = {
    {10014, "The lpWSAData is not a valid pointer."},
    {10036, "A blocking Windows Sockets 1.1 operation is in progress."},
    {10067,
     "Limit on the number of tasks supported by the Windows Sockets implementation has been "
     "reached."},
    {10091,
     "Indicates that the underlying network subsystem is not ready for network communication."},
    {10092,
     "The version of Windows Sockets support requested is not provided by this particular "
     "Windows Sockets implementation."},
};

}  // namespace

std::string WinsockStartupText(std::uint32_t code) {
  for (const auto& [known, text] : kStartupTexts) {
    if (known == code) return text;
  }
  return {};
}

bool StartWindowsSockets(platform::Platform& platform) {
  if (!platform.resolver) return false;
  const platform::WinError error = platform.resolver->Startup(kWinsockVersion11);
  if (error == platform::kErrorSuccess) return true;
  adminlib::LogError(
      adminlib::FormatText("WSAStartup(v1.1) Failed: \"%s\"", {WinsockStartupText(error)}));
  return false;
}

void StopWindowsSockets(platform::Platform& platform) {
  if (!platform.resolver) return;
  if (platform.resolver->Cleanup() != platform::kErrorSuccess) {
    adminlib::LogError("Unable to perform WSACleanup");
  }
}

}  // namespace lw::discovery
