#pragma once

#include <string_view>

// The marker items of the comma-separated table format, compared case-sensitively.
namespace lw::definitions::csv {

inline constexpr std::string_view kFileVersion = "@@FILE VERSION@@";
inline constexpr std::string_view kFormatVersion = "251";
inline constexpr std::string_view kTableDefStart = "@@TABLEDEF START@@";
inline constexpr std::string_view kTableDefEnd = "@@TABLEDEF END@@";
inline constexpr std::string_view kIndexDefStart = "@@INDEXDEF START@@";
inline constexpr std::string_view kIndexDefEnd = "@@INDEXDEF END@@";

}  // namespace lw::definitions::csv
