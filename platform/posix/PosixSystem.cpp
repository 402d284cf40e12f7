#include "platform/posix/PosixSystem.h"

#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/posix/EnvironmentExpansion.h"
#include "platform/posix/FlockNamedMutex.h"

namespace lw::platform::posix {

PosixSystem::PosixSystem(std::vector<std::string> commandLine)
    : commandLine_(std::move(commandLine)) {}

std::string PosixSystem::ComputerName() {
  char buffer[HOST_NAME_MAX + 1] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0') return "LOCALHOST";
  std::string name(buffer);
  name = name.substr(0, name.find('.'));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // A NetBIOS name has at most 15 characters.
  return name.substr(0, 15);
}

std::string PosixSystem::UserName() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  while (true) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error == 0 && found != nullptr && found->pw_name != nullptr) return found->pw_name;
    if (error != ERANGE || buffer.size() > (1u << 20)) break;
    buffer.resize(buffer.size() * 2);
  }
  const char* user = std::getenv("USER");
  return user != nullptr ? user : "";
}

std::string PosixSystem::ExpandEnvironmentStrings(std::string_view text) {
  return ExpandPercentReferences(text, EnvironmentVariableIgnoringCase);
}

OsVersionInfo PosixSystem::OsVersion() {
  // A POSIX host is reported as a modern NT host, Windows 7 SP1 (6.1, build 7601): the library
  // asks the version only to choose between the NT family and the legacy 9x/Win32s paths, and
  // between old and current NT layouts. A POSIX host offers none of the legacy facilities, and
  // the lab's machines are reached the way a current NT administrator's PC reaches them. The
  // kernel's own version numbers would mean nothing to those checks.
  OsVersionInfo info;
  info.platform = OsVersionInfo::PlatformId::WindowsNT;
  info.major = 6;
  info.minor = 1;
  info.build = 7601;
  return info;
}

std::vector<std::string> PosixSystem::CommandLine() {
  return commandLine_;
}

std::string PosixSystem::ModulePath() {
  std::string path(PATH_MAX, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length > 0 && static_cast<std::size_t>(length) < path.size()) {
    path.resize(static_cast<std::size_t>(length));
    return path;
  }
  // Without /proc: the program's path as started, made absolute.
  if (commandLine_.empty()) return "";
  if (char* resolved = ::realpath(commandLine_.front().c_str(), nullptr)) {
    std::string absolute(resolved);
    std::free(resolved);
    return absolute;
  }
  return commandLine_.front();
}

WinError PosixSystem::CreateNamedMutex(std::string_view name, std::unique_ptr<NamedMutex>* mutex) {
  return FlockNamedMutex::Open(name, mutex);
}

}  // namespace lw::platform::posix
