#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/api/Secrets.h"

namespace lw::platform::posix {

/// ERROR_INVALID_DATA: what CryptUnprotectData answers for a secret it cannot open.
inline constexpr WinError kErrorInvalidData = 13;

/// The secret store of a POSIX host: libsodium's secretbox (XSalsa20-Poly1305) under a random
/// 32-byte key of this user, kept in `<folder>/secrets.key`.
///
/// A sealed secret is the 24-byte random nonce followed by the box (16-byte tag, then the
/// ciphertext). The key file is created with mode 0600 at the first Protect; Unprotect never
/// creates one. A key file that is not a regular file of this user, that the group or other users
/// may read or write, or that is not exactly 32 bytes is refused: the call answers
/// ERROR_ACCESS_DENIED (5) or ERROR_INVALID_DATA (13) and Problem() says why. A secret that does
/// not open under this key (another user's key, a damaged secret) answers ERROR_INVALID_DATA.
/// Thread-safe; the key is read once and wiped when the object goes away.
class SodiumSecrets : public Secrets {
 public:
  explicit SodiumSecrets(std::filesystem::path folder);
  ~SodiumSecrets() override;
  SodiumSecrets(const SodiumSecrets&) = delete;
  SodiumSecrets& operator=(const SodiumSecrets&) = delete;

  WinError Protect(const std::vector<std::uint8_t>& plain,
                   std::vector<std::uint8_t>* sealed) override;
  WinError Unprotect(const std::vector<std::uint8_t>& sealed,
                     std::vector<std::uint8_t>* plain) override;

  const std::filesystem::path& KeyFilePath() const { return keyFile_; }
  /// Why the last failed call failed (never holds a secret); empty after a success.
  std::string Problem() override;

 private:
  WinError UseKeyLocked(bool createWhenMissing);
  WinError ReadKeyLocked(bool* missing);
  WinError CreateKeyLocked();
  WinError FailLocked(WinError code, std::string problem);

  std::filesystem::path folder_;
  std::filesystem::path keyFile_;
  std::mutex mutex_;
  bool ready_ = false;  // libsodium could start
  bool haveKey_ = false;
  std::array<unsigned char, 32> key_{};
  std::string problem_;
};

}  // namespace lw::platform::posix
