#include "engine/credentials/SealedText.h"

#include <cstdint>
#include <vector>

#include "engine/credentials/Base64.h"

namespace lw::engine {
namespace {

constexpr platform::WinError kErrorInvalidData = 13;

}  // namespace

std::string SealResult::Reason() const {
  // ERROR_INVALID_DATA is what the secret store answers for a secret it cannot open.
  const std::string words = code == kErrorInvalidData ? std::string("The data is invalid.")
                                                      : platform::WindowsErrorText(code);
  return "error " + std::to_string(code) + ": " + words + (problem.empty() ? "" : ": " + problem);
}

bool IsSealed(std::string_view stored) {
  return stored.starts_with(kSealedPrefix);
}

SealResult SealText(platform::Platform& p, std::string_view secret) {
  SealResult result;
  if (secret.empty()) {
    result.text = "";
    return result;
  }
  if (!p.secrets) {
    result.code = platform::kErrorNotSupported;
    return result;
  }
  std::vector<std::uint8_t> plain(secret.begin(), secret.end());
  std::vector<std::uint8_t> box;
  result.code = p.secrets->Protect(plain, &box);
  WipeSecret(plain);
  if (result.code != platform::kErrorSuccess) {
    result.problem = p.secrets->Problem();
    return result;
  }
  result.text =
      std::string(kSealedPrefix) +
      EncodeBase64(std::string_view(reinterpret_cast<const char*>(box.data()), box.size()));
  return result;
}

SealResult UnsealText(platform::Platform& p, std::string_view stored) {
  SealResult result;
  const std::optional<std::string> blob = DecodeBase64(stored.substr(kSealedPrefix.size()));
  if (!blob) {
    result.code = kErrorInvalidData;  // as the store answers for a damaged secret
    return result;
  }
  if (!p.secrets) {
    result.code = platform::kErrorNotSupported;
    return result;
  }
  std::vector<std::uint8_t> plain;
  result.code = p.secrets->Unprotect(std::vector<std::uint8_t>(blob->begin(), blob->end()), &plain);
  if (result.code != platform::kErrorSuccess) {
    result.problem = p.secrets->Problem();
    return result;
  }
  result.text = std::string(plain.begin(), plain.end());
  WipeSecret(plain);
  return result;
}

}  // namespace lw::engine
