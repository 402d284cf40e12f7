#pragma once

#include <unistd.h>

#include <utility>

namespace lw::platform::posix {

/// Owns a file descriptor and closes it when the scope ends (closing a lock file also releases
/// its flock).
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace lw::platform::posix
