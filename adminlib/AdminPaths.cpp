#include "adminlib/AdminPaths.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "adminlib/MachineNames.h"

namespace lw::adminlib {
namespace {

// The ANSI code page's letter case is ASCII's for every character a path of ours holds.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ToLower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
  return lower;
}

std::string ToUpper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
  return upper;
}

constexpr std::size_t kMaxPath = 260;

// One element of a compiled mask. A set is kept as its text between the brackets.
struct MaskElement {
  enum class Kind { Literal, AnyOne, AnyRun, Set } kind;
  char literal = 0;
  std::string_view set;
  bool negated = false;
};

bool SetHolds(const MaskElement& element, char c) {
  const std::string_view set = element.set;
  bool found = false;
  for (std::size_t i = 0; i < set.size() && !found; ++i) {
    if (i + 2 < set.size() && set[i + 1] == '-') {
      // A reversed range holds nothing rather than everything between its ends.
      found = set[i] <= c && c <= set[i + 2];
      i += 2;
    } else {
      found = set[i] == c;
    }
  }
  return found != element.negated;
}

// The mask's elements; nullopt when it holds a set that can never match (unclosed or empty),
// since such a mask matches no name at all.
std::optional<std::vector<MaskElement>> CompileMask(std::string_view mask) {
  std::vector<MaskElement> elements;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '*') {
      elements.push_back({MaskElement::Kind::AnyRun, 0, {}, false});
    } else if (c == '?') {
      elements.push_back({MaskElement::Kind::AnyOne, 0, {}, false});
    } else if (c == '[') {
      const std::size_t close = mask.find(']', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      std::string_view set = mask.substr(i + 1, close - i - 1);
      bool negated = false;
      if (!set.empty() && (set.front() == '!' || set.front() == '^')) {
        negated = true;
        set.remove_prefix(1);
      }
      if (set.empty()) return std::nullopt;
      elements.push_back({MaskElement::Kind::Set, 0, set, negated});
      i = close;
    } else {
      elements.push_back({MaskElement::Kind::Literal, c, {}, false});
    }
  }
  return elements;
}

bool MatchesOne(const MaskElement& element, char c) {
  switch (element.kind) {
    case MaskElement::Kind::Literal:
      return element.literal == c;
    case MaskElement::Kind::AnyOne:
      return true;
    case MaskElement::Kind::Set:
      return SetHolds(element, c);
    case MaskElement::Kind::AnyRun:
      break;
  }
  return false;
}

}  // namespace

const std::array<TShellVarRec, kShellVarCount> ShellVarTable = {{
    {"%WINSYSDIR%", 37},
    {"%WINDIR%", 36},
    {"%DESKTOP%", 0},
    {"%PROGRAMS%", 2},
    {"%PERSONAL%", 5},
    {"%FAVORITES%", 6},
    {"%STARTUP%", 7},
    {"%RECENT%", 8},
    {"%SENDTO%", 9},
    {"%STARTMENU%", 11},
    {"%DESKTOPDIRECTORY%", 16},
    {"%NETHOOD%", 19},
    {"%FONTS%", 20},
    {"%TEMPLATES%", 21},
    {"%COMMONSTARTMENU%", 22},
    {"%COMMONPROGRAMS%", 23},
    {"%COMMONSTARTUP%", 24},
    {"%COMMONDESKTOPDIRECTORY%", 25},
    {"%APPDATA%", 26},
    {"%PRINTHOOD%", 27},
    {"%LOCALAPPDATA%", 28},
    {"%COMMONFAVORITES%", 31},
    {"%INTERNETCACHE%", 32},
    {"%COOKIES%", 33},
    {"%HISTORY%", 34},
    {"%COMMONAPPDATA%", 35},
    {"%WINDOWS%", 36},
    {"%SYSTEMROOT%", 36},
    {"%SYSTEM%", 37},
    {"%PROGRAMFILES%", 38},
    {"%PROGRAMFILESX86%", 42},
    {"%MYPICTURES%", 39},
    {"%USERPROFILE%", 40},
    {"%PROFILEDIRECTORY%", 40},
    {"%COMMONTEMPLATES%", 45},
    {"%COMMONDOCUMENTS%", 46},
    {"%COMMONADMINTOOLS%", 47},
    {"%ADMINTOOLS%", 48},
}};

bool LocalPathToAdminShare(std::string_view machine, std::string_view localPath,
                           std::string& sharePath) {
  sharePath.clear();
  const std::string name = StripUncPrefix(machine);
  // Without a machine name the result would name no server at all ("\\\c$\...").
  if (name.empty() || localPath.size() < 2 || localPath[1] != ':') return false;
  std::string rest(localPath);
  rest[1] = '$';
  sharePath = "\\\\" + ToUpper(name) + "\\" + rest;
  return true;
}

bool LastPathComponent(std::string& path) {
  const std::string trimmed = ExcludeTrailingBackslash(path);
  const std::size_t slash = trimmed.rfind('\\');
  if (slash == std::string::npos) return false;
  path = trimmed.substr(slash + 1, kMaxPath);
  return true;
}

bool FindShellVariable(std::string_view path, std::string& token, std::uint8_t& folderId) {
  const std::string upper = ToUpper(path);
  for (const TShellVarRec& row : ShellVarTable) {
    if (upper.find(row.token) != std::string::npos) {
      token = row.token;
      folderId = row.folderId;
      return true;
    }
  }
  return false;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  const std::string lowerName = ToLower(name);
  const std::string lowerMask = ToLower(mask);
  const auto compiled = CompileMask(lowerMask);
  if (!compiled) return false;
  const std::vector<MaskElement>& elements = *compiled;

  // Every element but "*" takes exactly one character, so the last "*" seen is the only place
  // worth going back to: let it take one character more and try again from there.
  std::size_t e = 0, n = 0;
  std::optional<std::size_t> starElement;
  std::size_t starName = 0;
  while (n < lowerName.size()) {
    if (e < elements.size() && elements[e].kind == MaskElement::Kind::AnyRun) {
      starElement = e++;
      starName = n;
    } else if (e < elements.size() && MatchesOne(elements[e], lowerName[n])) {
      ++e;
      ++n;
    } else if (starElement) {
      e = *starElement + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (e < elements.size() && elements[e].kind == MaskElement::Kind::AnyRun)
    ++e;
  return e == elements.size();
}

std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view oldText,
                                 std::string_view newText) {
  if (oldText.empty()) return std::string(text);
  const std::string lowerText = ToLower(text);
  const std::string lowerOld = ToLower(oldText);
  std::string result;
  std::size_t from = 0;
  for (std::size_t at = lowerText.find(lowerOld); at != std::string::npos;
       at = lowerText.find(lowerOld, from)) {
    result.append(text.substr(from, at - from));
    result.append(newText);
    from = at + oldText.size();
  }
  result.append(text.substr(from));
  return result;
}

std::string IncludeTrailingBackslash(std::string_view path) {
  std::string result(path);
  if (!result.empty() && result.back() != '\\') result += '\\';
  return result;
}

std::string ExcludeTrailingBackslash(std::string_view path) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

}  // namespace lw::adminlib
