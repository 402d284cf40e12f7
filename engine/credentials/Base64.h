#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lw::engine {

/// MIME Base64 (RFC 2045): alphabet A-Z a-z 0-9 + /, "=" padding, output lines of 76 characters
/// joined by CR LF, none after the last line. An empty input gives an empty text.
std::string EncodeBase64(std::string_view bytes);

/// The bytes of a MIME Base64 text. CR and LF between the characters are skipped; anything else
/// outside the alphabet, wrong padding or a length that is not a multiple of four gives nothing.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace lw::engine
