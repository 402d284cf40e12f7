#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lw::engine {

// A secret kept in a file or a setting, sealed for the user by the platform's secret store:
// "sealed:" followed by the Base64 of what Secrets::Protect returned for the secret's bytes.
// The prefix cannot start a Base64 text (":" is not in its alphabet).

inline constexpr std::string_view kSealedPrefix = "sealed:";

/// What sealing or unsealing gave: the text, or the reason it failed (never the secret).
struct SealResult {
  std::optional<std::string> text;
  platform::WinError code = platform::kErrorSuccess;  // kErrorNotSupported: no secret store
  std::string problem;                                // the store's words, when it has some
  /// "error N: text", with the store's words after it.
  std::string Reason() const;
};

bool IsSealed(std::string_view stored);
/// The sealed form of `secret` ("" stays "").
SealResult SealText(platform::Platform& p, std::string_view secret);
/// The secret of a sealed form (IsSealed).
SealResult UnsealText(platform::Platform& p, std::string_view stored);

/// Wipes a buffer that held a secret before it is freed.
template <typename Bytes>
void WipeSecret(Bytes& bytes) {
  volatile auto* data = bytes.data();
  for (std::size_t i = 0; i < bytes.size(); ++i)
    data[i] = 0;
}

}  // namespace lw::engine
