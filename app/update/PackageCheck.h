#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/update/VersionInfo.h"

namespace lw::app::update {

/// An Ed25519 key pair: the public key as 64 hex digits, the secret key (seed and public key,
/// 64 bytes) as 128 hex digits.
struct SigningKeys {
  std::string publicKeyHex;
  std::string secretKeyHex;
};

/// A new random key pair.
SigningKeys MakeSigningKeys();

/// The raw 32-byte public key of 64 hex digits or its base64; nothing for any other text.
std::optional<std::string> ParsePublicKey(std::string_view text);

/// The SHA-256 of `bytes` as 64 lowercase hex digits.
std::string Sha256Hex(std::string_view bytes);

/// The detached signature of `bytes` with a secret key of 128 hex digits, in base64. Nothing when
/// the key is not one.
std::optional<std::string> SignPackage(std::string_view bytes, std::string_view secretKeyHex);

/// Whether a downloaded package is the one `info` announces and was signed with the key the
/// program was built with: the size first, then the SHA-256, then the signature. `reason` is empty
/// when it is, else a sentence saying what is wrong.
struct PackageVerdict {
  std::string reason;
  bool ok() const { return reason.empty(); }
};
PackageVerdict CheckPackage(std::string_view bytes, const VersionInfo& info,
                            std::string_view publicKey);

}  // namespace lw::app::update
