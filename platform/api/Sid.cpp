#include <charconv>

#include "platform/api/Security.h"

namespace lw::platform {

std::vector<std::uint8_t> Sid::ToBytes() const {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(8 + 4 * subAuthorities.size());
  bytes.push_back(revision);
  bytes.push_back(static_cast<std::uint8_t>(subAuthorities.size()));
  bytes.insert(bytes.end(), authority.begin(), authority.end());
  for (std::uint32_t sub : subAuthorities) {
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<std::uint8_t>(sub >> shift));
  }
  return bytes;
}

std::optional<Sid> Sid::FromBytes(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 8) return std::nullopt;
  const std::size_t count = bytes[1];
  if (bytes[0] != 1 || count > 15 || bytes.size() != 8 + 4 * count) return std::nullopt;
  Sid sid;
  sid.revision = bytes[0];
  std::copy(bytes.begin() + 2, bytes.begin() + 8, sid.authority.begin());
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t sub = 0;
    for (int b = 3; b >= 0; --b)
      sub = (sub << 8) | bytes[8 + 4 * i + static_cast<std::size_t>(b)];
    sid.subAuthorities.push_back(sub);
  }
  return sid;
}

std::optional<Sid> Sid::Parse(std::string_view text) {
  if (text.size() < 2 || (text[0] != 'S' && text[0] != 's') || text[1] != '-') return std::nullopt;
  std::vector<std::uint64_t> parts;
  std::size_t pos = 2;
  while (true) {
    const std::size_t end = std::min(text.find('-', pos), text.size());
    std::uint64_t number = 0;
    const char* first = text.data() + pos;
    const char* last = text.data() + end;
    auto [ptr, ec] = std::from_chars(first, last, number);
    if (first == last || ec != std::errc() || ptr != last) return std::nullopt;
    parts.push_back(number);
    if (end == text.size()) break;
    pos = end + 1;
  }
  if (parts.size() < 3 || parts.size() > 17 || parts[0] != 1 || parts[1] >= (1ULL << 48)) {
    return std::nullopt;
  }
  Sid sid;
  sid.revision = 1;
  for (int i = 0; i < 6; ++i) {
    sid.authority[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(parts[1] >> (8 * (5 - i)));
  }
  for (std::size_t i = 2; i < parts.size(); ++i) {
    if (parts[i] > 0xFFFFFFFFULL) return std::nullopt;
    sid.subAuthorities.push_back(static_cast<std::uint32_t>(parts[i]));
  }
  return sid;
}

std::string Sid::ToString() const {
  std::uint64_t value = 0;
  for (std::uint8_t byte : authority)
    value = (value << 8) | byte;
  std::string text = "S-" + std::to_string(revision) + "-" + std::to_string(value);
  for (std::uint32_t sub : subAuthorities)
    text += "-" + std::to_string(sub);
  return text;
}

}  // namespace lw::platform
