#include "platform/smb/SmbPath.h"

#include <vector>

namespace lw::platform::smb {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

std::vector<std::string_view> SplitParts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !IsSeparator(text[end]))
      ++end;
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

void AppendEncoded(std::string_view text, std::string* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsNameCharacter(c) || c == '$' || c == '~') {
      out->push_back(c);
    } else {
      out->push_back('%');
      out->push_back(kHex[byte >> 4]);
      out->push_back(kHex[byte & 0xF]);
    }
  }
}

}  // namespace

bool IsUncPath(std::string_view path) {
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

bool IsValidMachineName(std::string_view machine) {
  if (machine.empty() || machine.size() > 255) return false;
  if (machine.front() == '.' || machine.front() == '-') return false;
  for (const char c : machine) {
    if (!IsNameCharacter(c)) return false;
  }
  return true;
}

WinError ParseUncPath(std::string_view text, UncPath* path) {
  *path = {};
  if (!IsUncPath(text)) return kErrorBadNetPath;
  const std::vector<std::string_view> parts = SplitParts(text.substr(2));
  if (parts.empty() || !IsValidMachineName(parts[0])) return kErrorBadNetPath;
  path->machine = std::string(parts[0]);
  if (parts.size() < 2) return kErrorBadNetName;
  path->share = std::string(parts[1]);
  for (std::size_t i = 2; i < parts.size(); ++i) {
    if (parts[i] == "." || parts[i] == "..") return kErrorBadPathname;
    if (!path->path.empty()) path->path += '\\';
    path->path += parts[i];
  }
  return kErrorSuccess;
}

std::string SmbUrl(const UncPath& path) {
  std::string url = "smb://" + path.machine + "/";
  AppendEncoded(path.share, &url);
  for (const std::string_view part : SplitParts(path.path)) {
    url += '/';
    AppendEncoded(part, &url);
  }
  return url;
}

UncPath ParentOf(const UncPath& path) {
  UncPath parent = path;
  const std::size_t slash = parent.path.rfind('\\');
  parent.path = slash == std::string::npos ? std::string() : parent.path.substr(0, slash);
  return parent;
}

}  // namespace lw::platform::smb
