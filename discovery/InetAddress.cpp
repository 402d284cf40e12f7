#include "discovery/InetAddress.h"

#include <vector>

namespace lw::discovery {
namespace {

inline constexpr std::uint32_t kInaddrNone = 0xFFFFFFFF;

// One part in C notation; nullopt when malformed or wider than 32 bits.
std::optional<std::uint64_t> ParsePart(std::string_view part) {
  unsigned base = 10;
  if (part.size() > 1 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    part.remove_prefix(2);
  } else if (part.size() > 1 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  if (part.empty()) return base == 16 ? std::nullopt : std::optional<std::uint64_t>(0);
  std::uint64_t value = 0;
  for (char c : part) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    if (value > 0xFFFFFFFF) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::uint32_t> ParseInetAddress(std::string_view text) {
  std::vector<std::uint64_t> parts;
  std::size_t pos = 0;
  while (true) {
    const std::size_t dot = text.find('.', pos);
    const std::string_view part =
        text.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
    if (part.empty() || parts.size() == 4) return std::nullopt;
    const auto value = ParsePart(part);
    if (!value) return std::nullopt;
    parts.push_back(*value);
    if (dot == std::string_view::npos) break;
    pos = dot + 1;
  }
  // Every part but the last is one byte; the last fills the bytes that remain.
  std::uint64_t address = 0;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i] > 0xFF) return std::nullopt;
    address |= parts[i] << (24 - 8 * i);
  }
  const std::size_t lastBits = 32 - 8 * (parts.size() - 1);
  if (lastBits < 32 && parts.back() >> lastBits) return std::nullopt;
  address |= parts.back();
  if (address == kInaddrNone) return std::nullopt;
  return static_cast<std::uint32_t>(address);
}

std::string FormatInetAddress(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

}  // namespace lw::discovery
