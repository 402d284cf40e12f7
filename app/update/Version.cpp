#include "app/update/Version.h"

#include <algorithm>
#include <charconv>

namespace lw::app::update {

std::optional<std::vector<unsigned>> ParseVersion(std::string_view text) {
  std::vector<unsigned> numbers;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    unsigned number = 0;
    const char* end = part.data() + part.size();
    if (part.empty() || part.size() > 9) return std::nullopt;
    const auto [stop, error] = std::from_chars(part.data(), end, number);
    if (error != std::errc() || stop != end) return std::nullopt;
    numbers.push_back(number);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  if (numbers.size() > 4) return std::nullopt;
  return numbers;
}

int CompareVersions(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
  const std::size_t length = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned left = i < a.size() ? a[i] : 0;
    const unsigned right = i < b.size() ? b[i] : 0;
    if (left != right) return left < right ? -1 : 1;
  }
  return 0;
}

}  // namespace lw::app::update
