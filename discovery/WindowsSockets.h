#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"

namespace lw::discovery {

// The Windows Sockets library is started once when the program starts (version 1.1) and released
// when it ends; threads that scan address ranges hold a start of their own while they run.

/// The text of a WSAStartup failure code; empty for a code without text.
std::string WinsockStartupText(std::uint32_t code);

/// Starts the library; on failure writes the error entry `WSAStartup(v1.1) Failed: "<text>"` to
/// the program log and answers false.
bool StartWindowsSockets(platform::Platform& platform);
/// Releases one start; on failure writes the error entry "Unable to perform WSACleanup".
void StopWindowsSockets(platform::Platform& platform);

/// One start of the library for the life of the object (released only when the start succeeded).
class WindowsSocketsSession {
 public:
  explicit WindowsSocketsSession(platform::Platform& platform)
      : platform_(platform), started_(StartWindowsSockets(platform)) {}
  ~WindowsSocketsSession() {
    if (started_) StopWindowsSockets(platform_);
  }
  WindowsSocketsSession(const WindowsSocketsSession&) = delete;
  WindowsSocketsSession& operator=(const WindowsSocketsSession&) = delete;

  bool started() const { return started_; }

 private:
  platform::Platform& platform_;
  bool started_;
};

}  // namespace lw::discovery
