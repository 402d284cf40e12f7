/*
 * Trims and checks machine names before they are stored. CheckMachineName takes a dotted IPv4
 * address as it stands. It then refuses text of only digits and dots that did not parse, text
 * holding blanks, control bytes or path characters, and names over the NetBIOS length.
 * ParseDottedAddress is also used by the range code, and LeftOutNamesText turns a list of refused
 * names into one short notice.
 */
#include "discovery/machines/MachineNameRules.h"

#include <charconv>

#include "tables/FieldValue.h"

namespace lw::discovery {

std::optional<std::uint32_t> ParseDottedAddress(std::string_view text) {
  std::uint32_t address = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
      ++digits;
    // Three digits at most keeps the value small and refuses "0010"; within three digits leading
    // zeros are read as decimal, so "010" is 10.
    if (digits == 0 || digits > 3) return std::nullopt;
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + digits, value);
    if (value > 255) return std::nullopt;
    address = (address << 8) | value;
    text.remove_prefix(digits);
  }
  if (!text.empty()) return std::nullopt;
  return address;
}

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kBlanks);
  // Empty or all-blank text gives an empty view; once `first` is found, `last` cannot be npos.
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

CheckedMachineName CheckMachineName(std::string_view text) {
  const std::string_view name = TrimBlanks(text);
  const auto refuse = [&](const std::string& why) {
    // The error quotes the text as given, before trimming, so surrounding blanks show in the
    // message.
    return CheckedMachineName{{}, "\"" + std::string(text) + "\" is not a machine name: " + why};
  };
  if (name.empty()) return refuse("it is empty");
  if (ParseDottedAddress(name)) return {std::string(name), {}};
  if (name.find_first_not_of("0123456789.") == std::string_view::npos)
    return refuse("it is not a valid IPv4 address");
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above pass this test; the length limit below is applied through
    // CountCharacters rather than the byte size.
    if (byte < 0x20 || byte == 0x7F || c == ' ') return refuse("it holds a blank");
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
      return refuse(std::string("it holds the character ") + c);
  }
  if (tables::CountCharacters(name) > kMaxNetBiosNameLength)
    return refuse("it is longer than " + std::to_string(kMaxNetBiosNameLength) + " characters");
  return {std::string(name), {}};
}

std::string LeftOutNamesText(const std::vector<std::string>& refusedNames) {
  if (refusedNames.empty()) return {};
  std::string text =
      "Left out " + std::to_string(refusedNames.size()) + " name(s) that are not machine names: ";
  // At most five names are listed and "; ..." marks the rest, while the count in front is always
  // the full number refused.
  constexpr std::size_t kShown = 5;
  for (std::size_t i = 0; i < refusedNames.size() && i < kShown; ++i)
    text += (i ? "; " : "") + refusedNames[i];
  if (refusedNames.size() > kShown) text += "; ...";
  return text;
}

}  // namespace lw::discovery
