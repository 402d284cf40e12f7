#include "app/update/VersionInfo.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "app/update/Version.h"

namespace lw::app::update {
namespace {

bool IsHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isxdigit(c) != 0; });
}

}  // namespace

std::optional<VersionInfo> ParseVersionInfo(std::string_view text, std::string& error) {
  if (text.size() > kMaxVersionInfoBytes) {
    error = "the version information file is larger than " + std::to_string(kMaxVersionInfoBytes) +
            " bytes";
    return std::nullopt;
  }
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    error = "the version information file is not a JSON object";
    return std::nullopt;
  }
  VersionInfo info;
  for (const auto& [name, field] :
       {std::pair{"version", &info.version}, std::pair{"date", &info.date},
        std::pair{"url", &info.url}, std::pair{"sha256", &info.sha256},
        std::pair{"signature", &info.signature}}) {
    const auto found = json.find(name);
    if (found == json.end() || !found->is_string() || found->get<std::string>().empty()) {
      error = std::string("the version information file has no text \"") + name + "\"";
      return std::nullopt;
    }
    *field = found->get<std::string>();
  }
  const auto size = json.find("size");
  if (size == json.end() || !size->is_number_unsigned() || size->get<std::uint64_t>() == 0 ||
      size->get<std::uint64_t>() > kMaxPackageBytes) {
    error = "the version information file has no package size from 1 to " +
            std::to_string(kMaxPackageBytes) + " bytes";
    return std::nullopt;
  }
  info.size = size->get<std::uint64_t>();
  if (!ParseVersion(info.version)) {
    error = "the version \"" + info.version + "\" is not dotted numbers";
    return std::nullopt;
  }
  if (info.sha256.size() != 64 || !IsHex(info.sha256)) {
    error = "the SHA-256 of the package is not 64 hex digits";
    return std::nullopt;
  }
  std::transform(info.sha256.begin(), info.sha256.end(), info.sha256.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return info;
}

std::string VersionInfoText(const VersionInfo& info) {
  const nlohmann::ordered_json json = {{"version", info.version}, {"date", info.date},
                                       {"url", info.url},         {"size", info.size},
                                       {"sha256", info.sha256},   {"signature", info.signature}};
  return json.dump(2) + "\n";
}

}  // namespace lw::app::update
