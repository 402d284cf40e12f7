#include "platform/posix/EnvironmentExpansion.h"

#include <unistd.h>

#include <cstring>

namespace lw::platform::posix {
namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string ExpandPercentReferences(std::string_view text, const VariableLookup& lookup) {
  std::string result;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t open = text.find('%', position);
    if (open == std::string_view::npos) break;
    result.append(text.substr(position, open - position));
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) {
      position = open;
      break;
    }
    const std::string_view name = text.substr(open + 1, close - open - 1);
    if (auto value = name.empty() ? std::nullopt : lookup(name)) {
      result += *value;
      position = close + 1;
    } else {
      // Not a variable: keep "%NAME" and let the closing sign start the next reference.
      result.append(text.substr(open, close - open));
      position = close;
    }
  }
  result.append(text.substr(position));
  return result;
}

std::optional<std::string> EnvironmentVariableIgnoringCase(std::string_view name) {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view item = *entry;
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) continue;
    if (EqualIgnoringCase(item.substr(0, equals), name))
      return std::string(item.substr(equals + 1));
  }
  return std::nullopt;
}

}  // namespace lw::platform::posix
