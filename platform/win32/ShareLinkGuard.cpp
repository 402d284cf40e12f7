#include "platform/win32/ShareLinkGuard.h"

#include "platform/win32/WinHeaders.h"

#include "platform/win32/WideText.h"

namespace lw::platform::win32 {
namespace {

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// Where the components below "\\SERVER\SHARE" start; npos for a path that is no share path
// (a local one, or a "\\?\" or "\\.\" device path).
std::size_t ShareRootEnd(const std::wstring& path) {
  if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return std::wstring::npos;
  if (path[2] == L'?' || path[2] == L'.') return std::wstring::npos;
  std::size_t at = 2;
  for (int separators = 0; at < path.size(); ++at) {
    if (IsSeparator(path[at]) && ++separators == 2) return at;
  }
  return std::wstring::npos;
}

}  // namespace

WinError RefuseShareLinks(const std::wstring& path) {
  const std::size_t rootEnd = ShareRootEnd(path);
  if (rootEnd == std::wstring::npos) return kErrorSuccess;
  for (std::size_t end = rootEnd + 1; end <= path.size(); ++end) {
    if (end < path.size() && !IsSeparator(path[end])) continue;
    if (IsSeparator(path[end - 1])) continue;  // an empty component
    const DWORD attributes = ::GetFileAttributesW(path.substr(0, end).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return kErrorSuccess;  // the rest is missing
    if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
      return Fail(ERROR_CANT_ACCESS_FILE);
  }
  return kErrorSuccess;
}

}  // namespace lw::platform::win32
