#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

/// The signals that ask the program to end (on a POSIX host SIGTERM and SIGHUP, on Windows
/// SIGTERM and SIGBREAK), for a run that then stops as if cancelled hard.
std::vector<int> TerminationSignals();

/// Whether the standard error stream is a terminal a person watches.
bool StandardErrorIsTerminal();
/// Whether the standard input is a terminal a person types at.
bool StandardInputIsTerminal();

/// Reads one line from the terminal on standard input with echo turned off (for a password),
/// after writing `prompt` to standard error; echo is back on when it returns. Nothing when the
/// input ended or is not a terminal.
std::optional<std::string> ReadLineWithoutEcho(std::string_view prompt);

}  // namespace lw::platform
