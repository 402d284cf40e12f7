#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lw::discovery {

// IPv4 addresses as the program holds them: a.b.c.d as (a << 24) | (b << 16) | (c << 8) | d.

/// Reads an address the way inet_addr does: one to four parts separated by dots, each decimal,
/// octal (leading 0) or hexadecimal (leading 0x), the last part filling the remaining bytes
/// ("10.1" is 10.0.0.1). Nullopt for anything else and for 255.255.255.255, which inet_addr
/// cannot tell from its failure value.
std::optional<std::uint32_t> ParseInetAddress(std::string_view text);

/// "a.b.c.d" in decimal (inet_ntoa).
std::string FormatInetAddress(std::uint32_t address);

}  // namespace lw::discovery
