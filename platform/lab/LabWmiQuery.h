#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lw::platform::lab {

/// The part of WQL the lab answers: SELECT * or a list of properties FROM one class, with an
/// optional WHERE of equalities joined by AND, each comparing a property with a quoted text,
/// true, false or a whole number. Keywords, class and property names ignore letter case.
struct WmiQuery {
  std::vector<std::string> properties;  // empty = all (*)
  std::string className;
  std::vector<std::pair<std::string, std::string>> equalities;  // property, literal as text

  /// Whether a row's properties satisfy every equality; texts compare ignoring letter case, as
  /// WQL compares them.
  bool Matches(const std::vector<std::pair<std::string, std::string>>& row) const;
};

/// Nullopt for anything outside that part of WQL.
std::optional<WmiQuery> ParseWmiQuery(std::string_view text);

}  // namespace lw::platform::lab
