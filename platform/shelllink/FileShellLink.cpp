#include "platform/shelllink/FileShellLink.h"

#include <vector>

#include "platform/shelllink/LinkInfoFormat.h"
#include "platform/shelllink/LinkText.h"
#include "platform/shelllink/ShellLinkFormat.h"

namespace lw::platform::shelllink {
namespace {

// Seconds from 1601-01-01 (FILETIME's origin) to 1970-01-01.
constexpr std::int64_t kUnixEpochInFileTimeSeconds = 11644473600;
constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000;

std::uint64_t FileTimeFromUnixSeconds(std::int64_t seconds) {
  const std::int64_t sinceOrigin = seconds + kUnixEpochInFileTimeSeconds;
  return sinceOrigin <= 0 ? 0 : static_cast<std::uint64_t>(sinceOrigin * kFileTimeUnitsPerSecond);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The target as this computer sees it, when the path names one file or folder on a drive or a
// share. A path with variables is not looked at: they mean what the opening machine says.
LinkTargetInfo LookAtTarget(Files& files, std::string_view path) {
  LinkTargetInfo info;
  UncParts unc;
  const bool lookable = IsDrivePath(path) || SplitUncPath(path, &unc);
  if (!lookable || HasEnvironmentVariable(path) ||
      path.find_first_of("*?") != std::string_view::npos) {
    return info;
  }
  const std::size_t slash = path.find_last_of('\\');
  if (slash == std::string_view::npos || slash + 1 == path.size()) return info;

  // A target that cannot be looked at is no error: the link is still written.
  std::vector<FindData> entries;
  if (files.FindFiles(path, &entries) != kErrorSuccess || entries.size() != 1 ||
      !EqualIgnoringCase(entries.front().name, path.substr(slash + 1))) {
    return info;
  }
  info.known = true;
  info.attributes = entries.front().attributes;
  info.size = entries.front().size;
  info.writeTime = FileTimeFromUnixSeconds(entries.front().lastWriteUnixSeconds);
  return info;
}

}  // namespace

WinError FileShellLink::Save(const ShellLinkFields& fields, std::string_view path) {
  std::vector<std::uint8_t> bytes;
  if (WinError error = Encode(fields, &bytes)) return error;
  return files_->WriteWholeFile(path, bytes);
}

WinError FileShellLink::Encode(const ShellLinkFields& fields, std::vector<std::uint8_t>* bytes) {
  return EncodeShellLink(fields, LookAtTarget(*files_, fields.targetPath), bytes);
}

}  // namespace lw::platform::shelllink
