/*
 * Supplies the Windows host facilities: per-user folders from the shell, a Platform filled with
 * the Win32 implementation of each service, the termination signals, console checks for standard
 * input and error, and echo-free line input.
 */
#include "platform/HostFacilities.h"

#include <csignal>
#include <iostream>
#include "platform/win32/WinHeaders.h"

#include "platform/win32/RegistryPreferences.h"
#include "platform/win32/Win32Echo.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32NetApi.h"
#include "platform/win32/Win32Network.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Secrets.h"
#include "platform/win32/Win32Security.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/Win32ShellLink.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Wmi.h"

namespace lw::platform {
namespace {

// Asks the shell for a known folder, creating it if it is missing, and appends linkwright. If the
// shell call fails, the same subfolder under the system temporary folder is used instead.
std::filesystem::path ShellFolder(int folder) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, folder | CSIDL_FLAG_CREATE, nullptr, 0, path))) {
    return std::filesystem::temp_directory_path() / "linkwright";
  }
  return std::filesystem::path(path) / "linkwright";
}

}  // namespace

std::filesystem::path UserConfigFolder() {
  return ShellFolder(CSIDL_APPDATA);
}

std::filesystem::path UserDataFolder() {
  return ShellFolder(CSIDL_LOCAL_APPDATA);
}

std::shared_ptr<Files> CreateHostFiles() {
  return std::make_shared<win32::Win32Files>();
}

std::shared_ptr<System> CreateHostSystem(std::vector<std::string> commandLine) {
  return std::make_shared<win32::Win32System>(std::move(commandLine));
}

// The second parameter is unused here. The registry is kept in a local so that preferences are
// built on the same instance the platform exposes.
void AddHostFacilities(Platform& platform, const std::filesystem::path&,
                       const std::vector<std::string>& commandLine) {
  auto registry = std::make_shared<win32::Win32Registry>();
  platform.registry = registry;
  platform.services = std::make_shared<win32::Win32Services>();
  platform.network = std::make_shared<win32::Win32Network>();
  platform.netApi = std::make_shared<win32::Win32NetApi>();
  platform.security = std::make_shared<win32::Win32Security>();
  platform.icmp = std::make_shared<win32::Win32Icmp>();
  platform.resolver = std::make_shared<win32::Win32Resolver>();
  platform.files = CreateHostFiles();
  platform.shellLink = std::make_shared<win32::Win32ShellLink>();
  platform.wmi = std::make_shared<win32::Win32Wmi>();
  platform.system = CreateHostSystem(commandLine);
  // Preferences and secrets live where Windows keeps them, not in the configuration folder.
  platform.preferences = std::make_shared<win32::RegistryPreferences>(registry);
  platform.secrets = std::make_shared<win32::Win32Secrets>();
}

// SIGBREAK is the Windows signal raised by Ctrl+Break in a console.
std::vector<int> TerminationSignals() {
  return {SIGTERM, SIGBREAK};
}

// GetConsoleMode succeeds only on a console handle, so a redirected stream counts as not a
// terminal.
bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool StandardInputIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

std::optional<std::string> ReadLineWithoutEcho(std::string_view prompt) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  if (::GetConsoleMode(input, &saved) == 0) return std::nullopt;
  std::cerr << prompt << std::flush;
  ::SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  ::SetConsoleMode(input, saved);
  // The user's Enter was not echoed, so a newline ends the prompt line.
  std::cerr << std::endl;
  if (!read) return std::nullopt;
  // Drops a carriage return if the line ending left one behind.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace lw::platform
