#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

// Reading written links back: the header fields by offset, and what lnkinfo makes of the file.
namespace lw::platform::shelllink::test {

inline std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value |= std::uint32_t{bytes.at(offset + i)} << (8 * i);
  return value;
}

inline std::uint64_t U64At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return U32At(bytes, offset) | (std::uint64_t{U32At(bytes, offset + 4)} << 32);
}

// ShellLinkHeader offsets.
inline constexpr std::size_t kFlagsAt = 0x14;
inline constexpr std::size_t kAttributesAt = 0x18;
inline constexpr std::size_t kCreationTimeAt = 0x1C;
inline constexpr std::size_t kAccessTimeAt = 0x24;
inline constexpr std::size_t kWriteTimeAt = 0x2C;
inline constexpr std::size_t kFileSizeAt = 0x34;
inline constexpr std::size_t kIconIndexAt = 0x38;
inline constexpr std::size_t kShowCommandAt = 0x3C;
inline constexpr std::size_t kHotKeyAt = 0x40;
inline constexpr std::size_t kHeaderEnd = 0x4C;

/// lnkinfo's exit code, its whole output, and its "Label : value" lines by label. `ran` is false
/// on a host that cannot start the build machine's programs (Windows, Wine).
struct LnkInfo {
  bool ran = false;
  int exitCode = -1;
  std::string output;
  std::map<std::string, std::string> values;
};

inline LnkInfo RunLnkInfo(const std::filesystem::path& file) {
  LnkInfo info;
  info.ran = lw::test::RunBuildMachineProgram("lnkinfo '" + file.string() + "'", &info.output,
                                              &info.exitCode);
  std::size_t start = 0;
  while (start < info.output.size()) {
    std::size_t end = info.output.find('\n', start);
    if (end == std::string::npos) end = info.output.size();
    const std::string line = info.output.substr(start, end - start);
    start = end + 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || line.empty() || line[0] != '\t') continue;
    const std::size_t labelBegin = line.find_first_not_of('\t');
    const std::size_t labelEnd = line.find_last_not_of("\t ", colon - 1);
    if (labelBegin == std::string::npos || labelEnd == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    info.values[line.substr(labelBegin, labelEnd - labelBegin + 1)] = value;
  }
  return info;
}

}  // namespace lw::platform::shelllink::test
