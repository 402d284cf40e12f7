#include "tests/platform/posix/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace lw::platform::posix {

ChildProcess::ChildProcess(const std::function<std::uint32_t()>& body) {
  int go[2];
  int result[2];
  if (::pipe(go) != 0 || ::pipe(result) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::close(go[1]);
    ::close(result[0]);
    char signal = 0;
    if (::read(go[0], &signal, 1) != 1) ::_exit(1);
    const std::uint32_t answer = body();
    const bool sent = ::write(result[1], &answer, sizeof answer) == sizeof answer;
    ::_exit(sent ? 0 : 1);
  }
  ::close(go[0]);
  ::close(result[1]);
  goFd_ = go[1];
  resultFd_ = result[0];
}

ChildProcess::~ChildProcess() {
  // A child never let go sees its pipe close and leaves without running.
  if (goFd_ >= 0) ::close(goFd_);
  goFd_ = -1;
  if (resultFd_ >= 0) Result();
}

void ChildProcess::Go() {
  const char signal = 1;
  if (::write(goFd_, &signal, 1) != 1) throw std::runtime_error("child gone");
  ::close(goFd_);
  goFd_ = -1;
}

std::uint32_t ChildProcess::Result() {
  if (goFd_ >= 0) Go();
  std::uint32_t answer = 0xFFFFFFFF;
  if (resultFd_ >= 0) {
    if (::read(resultFd_, &answer, sizeof answer) != sizeof answer) answer = 0xFFFFFFFF;
    ::close(resultFd_);
    resultFd_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  return answer;
}

}  // namespace lw::platform::posix
