#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

namespace lw::platform::posix {

/// A forked process for tests of what must hold across processes. It is forked at construction,
/// before the test takes any lock, so it inherits none of them; it runs `body` once Go() is
/// called, and Result() gives back what body returned.
class ChildProcess {
 public:
  explicit ChildProcess(const std::function<std::uint32_t()>& body);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Go();
  /// Waits for the child; 0xFFFFFFFF when it died without answering.
  std::uint32_t Result();

 private:
  pid_t pid_ = -1;
  int goFd_ = -1;
  int resultFd_ = -1;
};

}  // namespace lw::platform::posix
