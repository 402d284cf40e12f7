#include "platform/posix/SodiumSecrets.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/posix/PosixErrors.h"

namespace lw::platform::posix {
namespace {

static_assert(crypto_secretbox_KEYBYTES == 32);
constexpr std::size_t kNonceBytes = crypto_secretbox_NONCEBYTES;
constexpr std::size_t kTagBytes = crypto_secretbox_MACBYTES;

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string ErrnoText(int error) {
  return std::generic_category().message(error);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  /// Closes now and reports the close's errno (0 when it went well).
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

bool ReadAll(int fd, unsigned char* buffer, std::size_t size, std::size_t* got) {
  *got = 0;
  while (*got < size) {
    const ssize_t n = ::read(fd, buffer + *got, size - *got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    *got += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const unsigned char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

SodiumSecrets::SodiumSecrets(std::filesystem::path folder)
    : folder_(std::move(folder)), keyFile_(folder_ / "secrets.key"), ready_(sodium_init() >= 0) {}

SodiumSecrets::~SodiumSecrets() {
  sodium_memzero(key_.data(), key_.size());
}

std::string SodiumSecrets::Problem() {
  std::lock_guard lock(mutex_);
  return problem_;
}

WinError SodiumSecrets::FailLocked(WinError code, std::string problem) {
  problem_ = std::move(problem);
  SetThreadLastError(code);
  return code;
}

WinError SodiumSecrets::Protect(const std::vector<std::uint8_t>& plain,
                                std::vector<std::uint8_t>* sealed) {
  std::lock_guard lock(mutex_);
  sealed->clear();
  if (const WinError error = UseKeyLocked(true); error != kErrorSuccess) return error;
  std::vector<std::uint8_t> out(kNonceBytes + kTagBytes + plain.size());
  randombytes_buf(out.data(), kNonceBytes);
  crypto_secretbox_easy(out.data() + kNonceBytes, plain.data(), plain.size(), out.data(),
                        key_.data());
  *sealed = std::move(out);
  problem_.clear();
  return kErrorSuccess;
}

WinError SodiumSecrets::Unprotect(const std::vector<std::uint8_t>& sealed,
                                  std::vector<std::uint8_t>* plain) {
  std::lock_guard lock(mutex_);
  plain->clear();
  if (const WinError error = UseKeyLocked(false); error != kErrorSuccess) return error;
  if (sealed.size() < kNonceBytes + kTagBytes) {
    return FailLocked(kErrorInvalidData, "the sealed secret is too short to be one");
  }
  std::vector<std::uint8_t> out(sealed.size() - kNonceBytes - kTagBytes);
  if (crypto_secretbox_open_easy(out.data(), sealed.data() + kNonceBytes,
                                 sealed.size() - kNonceBytes, sealed.data(), key_.data()) != 0) {
    return FailLocked(kErrorInvalidData, "the sealed secret does not open with the key in " +
                                             keyFile_.string() +
                                             " (sealed by another user or damaged)");
  }
  *plain = std::move(out);
  problem_.clear();
  return kErrorSuccess;
}

WinError SodiumSecrets::UseKeyLocked(bool createWhenMissing) {
  if (!ready_) return FailLocked(kErrorGenFailure, "libsodium could not be initialised");
  if (haveKey_) return kErrorSuccess;
  bool missing = false;
  const WinError error = ReadKeyLocked(&missing);
  if (!missing) return error;
  if (!createWhenMissing) {
    // Nothing can have been sealed for this user without a key.
    return FailLocked(kErrorInvalidData,
                      "there is no key file " + keyFile_.string() + " to open sealed secrets with");
  }
  return CreateKeyLocked();
}

WinError SodiumSecrets::ReadKeyLocked(bool* missing) {
  *missing = false;
  const std::string path = keyFile_.string();
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    const int error = errno;
    if (error == ENOENT) {
      *missing = true;
      return kErrorFileNotFound;
    }
    return FailLocked(WinErrorFromErrno(error, FileCall::OpenFile, path),
                      "cannot open the key file " + path + ": " + ErrnoText(error));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    const int error = errno;
    return FailLocked(WinErrorFromErrno(error, FileCall::Read, path),
                      "cannot examine the key file " + path + ": " + ErrnoText(error));
  }
  if (!S_ISREG(info.st_mode)) {
    return FailLocked(kErrorAccessDenied, "the key file " + path + " is not a regular file");
  }
  if (info.st_uid != ::geteuid()) {
    return FailLocked(kErrorAccessDenied,
                      "the key file " + path + " belongs to another user; it is not used");
  }
  // Others who can read the key can open every secret; others who can write it can swap in a
  // key they know. Either way the key protects nothing, so it is refused rather than repaired.
  if ((info.st_mode & 077) != 0) {
    return FailLocked(kErrorAccessDenied,
                      "the key file " + path + " has mode " + ModeText(info.st_mode) +
                          ", so other users can read or change it; it is not used. Make it "
                          "private with \"chmod 600 " +
                          path +
                          "\" if no one else has read it, else remove it (secrets "
                          "sealed with it are then lost)");
  }
  std::array<unsigned char, 33> buffer{};  // one byte more, to tell a longer file
  std::size_t got = 0;
  const bool read = ReadAll(fd.get(), buffer.data(), buffer.size(), &got);
  const int readError = errno;
  if (!read) {
    sodium_memzero(buffer.data(), buffer.size());
    return FailLocked(WinErrorFromErrno(readError, FileCall::Read, path),
                      "cannot read the key file " + path + ": " + ErrnoText(readError));
  }
  if (got != key_.size()) {
    sodium_memzero(buffer.data(), buffer.size());
    return FailLocked(kErrorInvalidData, "the key file " + path + " is damaged: it holds " +
                                             std::to_string(got) + (got == 33 ? " or more" : "") +
                                             " bytes instead of 32");
  }
  std::memcpy(key_.data(), buffer.data(), key_.size());
  sodium_memzero(buffer.data(), buffer.size());
  haveKey_ = true;
  return kErrorSuccess;
}

WinError SodiumSecrets::CreateKeyLocked() {
  std::error_code folderError;
  std::filesystem::create_directories(folder_, folderError);
  if (folderError) {
    return FailLocked(
        WinErrorFromErrno(folderError.value(), FileCall::CreateDirectory, folder_.string()),
        "cannot create the folder " + folder_.string() +
            " for the key file: " + folderError.message());
  }

  // The key is written whole under a private name and linked into place, so a concurrent
  // creator never sees half a key; link() refuses to replace a key another process made first.
  std::array<unsigned char, 8> tag{};
  randombytes_buf(tag.data(), tag.size());
  std::string suffix;
  for (const unsigned char byte : tag) {
    static constexpr char kDigits[] = "0123456789abcdef";
    suffix += kDigits[byte >> 4];
    suffix += kDigits[byte & 15];
  }
  const std::string path = keyFile_.string();
  const std::string temporary = path + "." + suffix + ".tmp";
  std::array<unsigned char, 32> key{};
  randombytes_buf(key.data(), key.size());
  WinError result = kErrorSuccess;
  {
    FileDescriptor fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) {
      const int error = errno;
      sodium_memzero(key.data(), key.size());
      return FailLocked(WinErrorFromErrno(error, FileCall::OpenFile, temporary),
                        "cannot create the key file " + path + ": " + ErrnoText(error));
    }
    int error = 0;
    if (::fchmod(fd.get(), 0600) != 0 || !WriteAll(fd.get(), key.data(), key.size()) ||
        ::fsync(fd.get()) != 0) {
      error = errno;
    }
    if (const int closeError = fd.Close(); error == 0) error = closeError;
    if (error != 0) {
      result = FailLocked(WinErrorFromErrno(error, FileCall::Write, temporary),
                          "cannot write the key file " + path + ": " + ErrnoText(error));
    }
  }
  if (result == kErrorSuccess) {
    if (::link(temporary.c_str(), path.c_str()) == 0) {
      key_ = key;
      haveKey_ = true;
    } else if (const int error = errno; error != EEXIST) {
      result = FailLocked(WinErrorFromErrno(error, FileCall::Write, path),
                          "cannot create the key file " + path + ": " + ErrnoText(error));
    }
  }
  ::unlink(temporary.c_str());
  sodium_memzero(key.data(), key.size());
  if (result != kErrorSuccess || haveKey_) return result;

  // Another process created the key first: use theirs.
  bool missing = false;
  const WinError error = ReadKeyLocked(&missing);
  if (missing) {
    return FailLocked(kErrorFileNotFound, "the key file " + path + " vanished while created");
  }
  return error;
}

}  // namespace lw::platform::posix
