#include "app/update/PackageCheck.h"

#include <sodium.h>

#include <array>
#include <mutex>
#include <stdexcept>

namespace lw::app::update {
namespace {

void InitialiseSodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  });
}

std::string ToHex(const unsigned char* bytes, std::size_t size) {
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

// Hex or base64 (padded or not, standard or URL alphabet) text of exactly `size` bytes.
std::optional<std::string> Decode(std::string_view text, std::size_t size) {
  InitialiseSodium();
  std::string bytes(size, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (text.size() == size * 2 &&
      sodium_hex2bin(reinterpret_cast<unsigned char*>(bytes.data()), size, text.data(), text.size(),
                     nullptr, &length, &end) == 0 &&
      length == size && end == text.data() + text.size())
    return bytes;
  for (const int variant :
       {sodium_base64_VARIANT_ORIGINAL, sodium_base64_VARIANT_ORIGINAL_NO_PADDING,
        sodium_base64_VARIANT_URLSAFE, sodium_base64_VARIANT_URLSAFE_NO_PADDING}) {
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), size, text.data(),
                          text.size(), nullptr, &length, &end, variant) == 0 &&
        length == size && end == text.data() + text.size())
      return bytes;
  }
  return std::nullopt;
}

}  // namespace

SigningKeys MakeSigningKeys() {
  InitialiseSodium();
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
  crypto_sign_keypair(publicKey.data(), secretKey.data());
  SigningKeys keys{ToHex(publicKey.data(), publicKey.size()),
                   ToHex(secretKey.data(), secretKey.size())};
  sodium_memzero(secretKey.data(), secretKey.size());
  return keys;
}

std::optional<std::string> ParsePublicKey(std::string_view text) {
  return Decode(text, crypto_sign_PUBLICKEYBYTES);
}

std::string Sha256Hex(std::string_view bytes) {
  InitialiseSodium();
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size());
  return ToHex(digest.data(), digest.size());
}

std::optional<std::string> SignPackage(std::string_view bytes, std::string_view secretKeyHex) {
  if (secretKeyHex.size() != crypto_sign_SECRETKEYBYTES * 2) return std::nullopt;
  std::optional<std::string> secret = Decode(secretKeyHex, crypto_sign_SECRETKEYBYTES);
  if (!secret) return std::nullopt;
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       reinterpret_cast<const unsigned char*>(secret->data()));
  sodium_memzero(secret->data(), secret->size());
  std::string text(sodium_base64_ENCODED_LEN(signature.size(), sodium_base64_VARIANT_ORIGINAL),
                   '\0');
  sodium_bin2base64(text.data(), text.size(), signature.data(), signature.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.find('\0'));
  return text;
}

PackageVerdict CheckPackage(std::string_view bytes, const VersionInfo& info,
                            std::string_view publicKey) {
  if (bytes.size() != info.size)
    return {"it has " + std::to_string(bytes.size()) + " bytes where " + std::to_string(info.size) +
            " were announced"};
  if (Sha256Hex(bytes) != info.sha256)
    return {"its SHA-256 is not the one the version information gives"};
  const std::optional<std::string> key = ParsePublicKey(publicKey);
  if (!key) return {"this build has no valid public key to check its signature with"};
  const std::optional<std::string> signature = Decode(info.signature, crypto_sign_BYTES);
  if (!signature) return {"it is not signed (the signature is not 64 bytes of base64 or hex)"};
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size(),
                                  reinterpret_cast<const unsigned char*>(key->data())) != 0)
    return {"its signature was not made with the distributor's key"};
  return {};
}

}  // namespace lw::app::update
