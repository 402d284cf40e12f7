#include "platform/posix/DosMask.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace lw::platform::posix {
namespace {

// Windows turns the mask into these tokens before it compares names; '<', '>' and '"' in a mask
// are those tokens already, as in Win32.
enum class Token : char {
  Literal,
  Star,     // any run of characters
  DosStar,  // any run of characters that does not pass the name's last dot
  DosQm,    // one character other than a dot; nothing at a dot or at the end
  DosDot,   // a dot, or nothing at the end of the name
};

struct Element {
  Token token;
  char literal;
};

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::vector<Element> Compile(std::string_view mask) {
  if (mask == "*.*") return {{Token::Star, 0}};
  std::vector<Element> elements;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    const char next = i + 1 < mask.size() ? mask[i + 1] : '\0';
    if (c == '?' || c == '>') {
      elements.push_back({Token::DosQm, 0});
    } else if (c == '*') {
      elements.push_back({next == '.' ? Token::DosStar : Token::Star, 0});
    } else if (c == '<') {
      elements.push_back({Token::DosStar, 0});
    } else if (c == '"' || (c == '.' && (next == '?' || next == '*' || next == '\0'))) {
      elements.push_back({Token::DosDot, 0});
    } else {
      elements.push_back({Token::Literal, Upper(c)});
    }
  }
  return elements;
}

class Matcher {
 public:
  Matcher(std::vector<Element> elements, std::string_view name)
      : elements_(std::move(elements)),
        name_(name),
        lastDot_(name.rfind('.')),
        memo_((elements_.size() + 1) * (name.size() + 1), kUnknown) {}

  bool Match(std::size_t e, std::size_t n) {
    const std::size_t slot = e * (name_.size() + 1) + n;
    if (memo_[slot] == kUnknown) memo_[slot] = Compute(e, n) ? kYes : kNo;
    return memo_[slot] == kYes;
  }

 private:
  static constexpr char kUnknown = '?', kYes = 'y', kNo = 'n';

  bool Compute(std::size_t e, std::size_t n) {
    const bool nameDone = n == name_.size();
    if (e == elements_.size()) return nameDone;
    const Element& element = elements_[e];
    switch (element.token) {
      case Token::Literal:
        return !nameDone && Upper(name_[n]) == element.literal && Match(e + 1, n + 1);
      case Token::Star:
        return Match(e + 1, n) || (!nameDone && Match(e, n + 1));
      case Token::DosStar:
        return Match(e + 1, n) || (!nameDone && n != lastDot_ && Match(e, n + 1));
      case Token::DosQm:
        if (nameDone || name_[n] == '.') {
          std::size_t after = e;
          while (after < elements_.size() && elements_[after].token == Token::DosQm)
            ++after;
          return Match(after, n);
        }
        return Match(e + 1, n + 1);
      case Token::DosDot:
        if (nameDone) return Match(e + 1, n);
        return name_[n] == '.' && Match(e + 1, n + 1);
    }
    return false;
  }

  std::vector<Element> elements_;
  std::string_view name_;
  std::size_t lastDot_;
  std::string memo_;
};

}  // namespace

bool MatchesDosMask(std::string_view mask, std::string_view name) {
  return Matcher(Compile(mask), name).Match(0, 0);
}

}  // namespace lw::platform::posix
