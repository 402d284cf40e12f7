#include <termios.h>
#include <unistd.h>
#include <csignal>

#include <cstdlib>
#include <iostream>

#include "platform/HostFacilities.h"
#include "platform/posix/PosixFiles.h"
#include "platform/posix/PosixIcmp.h"
#include "platform/posix/PosixResolver.h"
#include "platform/posix/PosixSystem.h"
#include "platform/posix/SodiumSecrets.h"
#include "platform/regfile/RegFilePreferences.h"
#include "platform/shelllink/FileShellLink.h"

namespace lw::platform {
namespace {

std::filesystem::path FromEnvironment(const char* variable, const char* homeRelative) {
  if (const char* value = std::getenv(variable); value && *value) {
    return std::filesystem::path(value) / "linkwright";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / homeRelative / "linkwright";
}

}  // namespace

std::filesystem::path UserConfigFolder() {
  return FromEnvironment("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path UserDataFolder() {
  return FromEnvironment("XDG_DATA_HOME", ".local/share");
}

std::shared_ptr<Files> CreateHostFiles() {
  return std::make_shared<posix::PosixFiles>();
}

std::shared_ptr<System> CreateHostSystem(std::vector<std::string> commandLine) {
  return std::make_shared<posix::PosixSystem>(std::move(commandLine));
}

void AddHostFacilities(Platform& platform, const std::filesystem::path& configFolder,
                       const std::vector<std::string>& commandLine) {
  platform.files = CreateHostFiles();
  platform.system = CreateHostSystem(commandLine);
  platform.icmp = std::make_shared<posix::PosixIcmp>();
  platform.resolver = std::make_shared<posix::PosixResolver>();
  platform.preferences = std::make_shared<regfile::RegFilePreferences>(configFolder);
  platform.secrets = std::make_shared<posix::SodiumSecrets>(configFolder);
  platform.shellLink = std::make_shared<shelllink::FileShellLink>(platform.files);
}

std::vector<int> TerminationSignals() {
  return {SIGTERM, SIGHUP};
}

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) != 0;
}

bool StandardInputIsTerminal() {
  return ::isatty(STDIN_FILENO) != 0;
}

std::optional<std::string> ReadLineWithoutEcho(std::string_view prompt) {
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return std::nullopt;
  std::cerr << prompt << std::flush;
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ECHONL;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  if (!read) return std::nullopt;
  return line;
}

}  // namespace lw::platform
