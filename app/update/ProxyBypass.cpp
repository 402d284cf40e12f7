#include "app/update/ProxyBypass.h"

#include <cctype>
#include <string>

namespace lw::app::update {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// "*" matches any run of characters, everything else itself.
bool Matches(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= text.size(); ++skip)
      if (Matches(text.substr(skip), pattern.substr(1))) return true;
    return false;
  }
  return !text.empty() && text.front() == pattern.front() &&
         Matches(text.substr(1), pattern.substr(1));
}

}  // namespace

bool BypassesProxy(std::string_view host, std::string_view bypassList) {
  const std::string name = Lower(host);
  if (name.empty()) return false;
  std::size_t start = 0;
  while (start <= bypassList.size()) {
    std::size_t end = bypassList.find_first_of("; ,\t", start);
    if (end == std::string_view::npos) end = bypassList.size();
    const std::string entry = Lower(bypassList.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    if (entry == "<local>") {
      if (name.find('.') == std::string::npos) return true;
      continue;
    }
    if (Matches(name, entry)) return true;
  }
  return false;
}

}  // namespace lw::app::update
