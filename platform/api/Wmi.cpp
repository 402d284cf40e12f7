/*
 * Finds a first-row property by a linear scan that compares names letter by letter, ignoring case;
 * the first match wins, and no match gives null.
 */
#include "platform/api/Wmi.h"

#include <algorithm>
#include <cctype>

namespace lw::platform {

const std::string* WmiResult::Property(std::string_view name) const {
  auto sameLetters = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  };
  for (const auto& [property, value] : row) {
    if (std::ranges::equal(property, name, sameLetters)) return &value;
  }
  return nullptr;
}

}  // namespace lw::platform
