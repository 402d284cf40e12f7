#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

// What the computer the program runs on really offers. Each host backend (posix/, win32/)
// implements these; the build links exactly one of them.
namespace lw::platform {

/// The host's own files (real paths of this computer).
std::shared_ptr<Files> CreateHostFiles();
/// The host's computer and user names, environment, executable and named mutexes.
std::shared_ptr<System> CreateHostSystem(std::vector<std::string> commandLine);

/// Fills every facility the host has: on a POSIX host files, system, ping, name lookup,
/// preferences, secrets and the link writer; on Windows every facility, the remote ones included.
/// `configFolder` holds the preferences and secrets of hosts that keep them in files.
void AddHostFacilities(Platform& platform, const std::filesystem::path& configFolder,
                       const std::vector<std::string>& commandLine);

/// Whether the standard error stream is a terminal a person watches.
bool StandardErrorIsTerminal();

}  // namespace lw::platform
