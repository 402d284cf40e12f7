#include "discovery/tree/CaptionOrder.h"

#include <algorithm>

namespace lw::discovery {
namespace {

/// Character class first (punctuation, digits, letters, anything beyond ASCII), then the letter
/// without its case.
int PrimaryKey(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return (2 << 8) | (c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return (2 << 8) | c;
  if (c >= '0' && c <= '9') return (1 << 8) | c;
  if (c >= 0x80) return (3 << 8) | c;
  return c;
}

}  // namespace

int CompareCaptionsIgnoringCase(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const int left = PrimaryKey(static_cast<unsigned char>(a[i]));
    const int right = PrimaryKey(static_cast<unsigned char>(b[i]));
    if (left != right) return left < right ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

int CompareCaptions(std::string_view a, std::string_view b) {
  if (const int primary = CompareCaptionsIgnoringCase(a, b); primary != 0) return primary;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    // Same letter in another case: the lower-case one comes first.
    return a[i] > b[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace lw::discovery
