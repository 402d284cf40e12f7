#include "discovery/details/DetailConversions.h"

#include <charconv>
#include <limits>

#include "adminlib/TextFormat.h"

namespace lw::discovery {

std::int32_t RoundProcessorMHz(std::int32_t mhz) {
  const std::int32_t rest = mhz % 100;
  const std::int32_t hundreds = mhz - rest;
  if (rest < 14) return hundreds;
  if (rest < 39) return hundreds + 25;
  if (rest < 64) return hundreds + 50;
  if (rest < 89) return hundreds + 75;
  return hundreds + 100;
}

std::string ProcessorText(const std::vector<ProcessorFacts>& processors) {
  std::string text;
  for (const ProcessorFacts& processor : processors) {
    if (!text.empty()) text += ", ";
    text += "~MHz: " + std::to_string(RoundProcessorMHz(processor.mhz)) + " " +
            adminlib::TrimText(processor.name) + " (" + adminlib::TrimText(processor.vendor) +
            "), " + adminlib::TrimText(processor.identifier);
  }
  return text;
}

std::optional<std::int32_t> KilobytesOfTotalPhysicalMemory(std::string_view bytes) {
  constexpr std::uint64_t kMiB = 1048576;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
  if (bytes.empty() || error != std::errc{} || end != bytes.data() + bytes.size()) {
    return std::nullopt;
  }
  if (value > std::numeric_limits<std::uint64_t>::max() - kMiB) return std::nullopt;
  const std::uint64_t kilobytes = (value + kMiB - 1) / kMiB * kMiB / 1024;
  if (kilobytes == 0 || kilobytes > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
  return static_cast<std::int32_t>(kilobytes);
}

std::optional<std::int32_t> BuildNumberOfText(std::string_view text) {
  const std::string trimmed = adminlib::TrimText(text);
  std::int32_t value = 0;
  const char* first = trimmed.data();
  const char* last = first + trimmed.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (first == last || error != std::errc{} || end != last || value == 0) return std::nullopt;
  return value;
}

std::string InstalledAppsText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

std::string CommaText(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) text += ',';
    const std::string& name = names[i];
    bool quote = false;
    for (char c : name) {
      if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') quote = true;
    }
    if (!quote) {
      text += name;
      continue;
    }
    text += '"';
    for (char c : name) {
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

std::string ProductNameText(std::string_view vendor, std::string_view name) {
  std::string text = adminlib::TrimText(vendor);
  if (!text.empty()) text += ' ';
  text += name;
  return text;
}

}  // namespace lw::discovery
