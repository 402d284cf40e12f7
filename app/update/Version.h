#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace lw::app::update {

/// A dotted version such as "2.0.30.5": one to four decimal numbers. Nothing for any other text.
std::optional<std::vector<unsigned>> ParseVersion(std::string_view text);

/// Negative, zero or positive as `a` is older than, the same as or newer than `b`; missing
/// trailing numbers count as 0 ("2.1" equals "2.1.0.0").
int CompareVersions(const std::vector<unsigned>& a, const std::vector<unsigned>& b);

}  // namespace lw::app::update
