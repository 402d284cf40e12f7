#include "platform/lab/LabWmiQuery.h"

#include <cctype>

#include "platform/regfile/RegTree.h"

namespace lw::platform::lab {
namespace {

using regfile::NamesEqual;

// Splits WQL into words: names, quoted texts (kept with their quote), "=", "," and "*".
std::optional<std::vector<std::string>> Tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '\'' || c == '"') {
      const std::size_t end = text.find(c, i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      tokens.emplace_back(text.substr(i, end - i + 1));
      i = end + 1;
    } else if (c == '=' || c == ',' || c == '*') {
      tokens.emplace_back(1, c);
      ++i;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
      std::size_t end = i;
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                   text[end] == '_' || text[end] == '-')) {
        ++end;
      }
      tokens.emplace_back(text.substr(i, end - i));
      i = end;
    } else {
      return std::nullopt;
    }
  }
  return tokens;
}

bool IsName(const std::string& token) {
  return !token.empty() && (std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '_');
}

// The literal's text as the lab stores values: a quoted text without its quotes, true, false or
// a whole number.
std::optional<std::string> Literal(const std::string& token) {
  if (token.size() >= 2 && (token[0] == '\'' || token[0] == '"')) {
    return token.substr(1, token.size() - 2);
  }
  if (NamesEqual(token, "true")) return std::string("true");
  if (NamesEqual(token, "false")) return std::string("false");
  const std::size_t digits = token[0] == '-' ? 1 : 0;
  if (token.size() > digits && token.find_first_not_of("0123456789", digits) == std::string::npos) {
    return token;
  }
  return std::nullopt;
}

}  // namespace

std::optional<WmiQuery> ParseWmiQuery(std::string_view text) {
  const auto tokens = Tokens(text);
  if (!tokens) return std::nullopt;
  const std::vector<std::string>& t = *tokens;
  std::size_t i = 0;
  auto keyword = [&](const char* word) {
    if (i < t.size() && NamesEqual(t[i], word)) {
      ++i;
      return true;
    }
    return false;
  };

  WmiQuery query;
  if (!keyword("SELECT")) return std::nullopt;
  if (i < t.size() && t[i] == "*") {
    ++i;
  } else {
    do {
      if (i >= t.size() || !IsName(t[i]) || NamesEqual(t[i], "FROM")) return std::nullopt;
      query.properties.push_back(t[i++]);
    } while (i < t.size() && t[i] == "," && ++i);
  }
  if (!keyword("FROM") || i >= t.size() || !IsName(t[i])) return std::nullopt;
  query.className = t[i++];
  if (keyword("WHERE")) {
    do {
      if (i + 3 > t.size() || !IsName(t[i]) || t[i + 1] != "=") return std::nullopt;
      const auto literal = Literal(t[i + 2]);
      if (!literal) return std::nullopt;
      query.equalities.emplace_back(t[i], *literal);
      i += 3;
    } while (keyword("AND"));
  }
  if (i != t.size()) return std::nullopt;
  return query;
}

bool WmiQuery::Matches(const std::vector<std::pair<std::string, std::string>>& row) const {
  for (const auto& [property, literal] : equalities) {
    bool matched = false;
    for (const auto& [name, value] : row) {
      if (NamesEqual(name, property)) {
        matched = NamesEqual(value, literal);
        break;
      }
    }
    if (!matched) return false;
  }
  return true;
}

}  // namespace lw::platform::lab
